// Entry point of the review window.
#include "ui/common/startup.hpp"
#include "ui/window/vantrel_app.hpp"

#include <QApplication>

int main(int argc, char* argv[]) {
    vantrel::ui::declare_dpi_awareness();
    QApplication application(argc, argv);
    vantrel::ui::install_font_substitutions();
    vantrel::ui::install_translations();

    vantrel::ui::VantrelApp window;
    window.show();
    // Closing the window stops a run before its next item; the window's destructor then joins
    // the worker.
    return QApplication::exec();
}

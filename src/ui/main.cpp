// Entry point of the review window.
#include "ui/startup.hpp"
#include "ui/vantrel_app.hpp"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    vantrel::ui::declare_dpi_awareness();
    QApplication application(argc, argv);
    vantrel::ui::install_font_substitutions();
    vantrel::ui::install_qt_translations(application);

    QMainWindow root;
    vantrel::ui::VantrelApp window(&root);
    root.show();
    const int status = QApplication::exec();

    // An analysis worker may still be reading the window object: end the process here,
    // without waiting for it and without destroying anything it uses.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

#include "ui/common/startup.hpp"

#include "ui/common/style.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vantrel::ui {

void declare_dpi_awareness() noexcept {
#ifdef _WIN32
    // Looked up at run time: shcore exists from Windows 8.1 on, and the program must still
    // start where it does not. The casts pass through void(*)() so that no compiler takes
    // the function types for a mismatch.
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        using SetAwareness = HRESULT(WINAPI*)(int);
        if (FARPROC proc = GetProcAddress(shcore, "SetProcessDpiAwareness")) {
            reinterpret_cast<SetAwareness>(reinterpret_cast<void (*)()>(proc))(2);
            return;
        }
    }
    if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
        using SetAware = BOOL(WINAPI*)();
        if (FARPROC proc = GetProcAddress(user32, "SetProcessDPIAware"))
            reinterpret_cast<SetAware>(reinterpret_cast<void (*)()>(proc))();
    }
#endif
}

void install_font_substitutions() {
#ifndef _WIN32
    const QStringList families = QFontDatabase::families();
    // Noto Sans CJK carries the Japanese glyphs, Noto Color Emoji the card icons; Qt tries the
    // substitutes in order for every character the first one lacks.
    const QString ui_family = style::family_name(style::UI_FONT);
    const QString log_family = style::family_name(style::LOG_FONT);
    if (!families.contains(ui_family)) {
        QFont::insertSubstitutions(ui_family, {QStringLiteral("Noto Sans CJK JP"),
                                               QStringLiteral("Noto Color Emoji"),
                                               QStringLiteral("DejaVu Sans")});
    }
    if (!families.contains(log_family)) {
        QFont::insertSubstitutions(log_family, {QStringLiteral("DejaVu Sans Mono"),
                                                QStringLiteral("Noto Sans Mono CJK JP"),
                                                QStringLiteral("Noto Color Emoji")});
    }
#endif
    // On Windows the fonts are the system's own, and its font linking supplies what one lacks.
}

bool install_translations() {
    const QStringList folders = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    for (const QString& folder : folders) {
        // Owned by the application, which removes and deletes nothing before it ends.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                             QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace vantrel::ui

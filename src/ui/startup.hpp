#pragma once

class QApplication;

namespace vantrel::ui {

/// Declares the process DPI-aware before any window exists: per-monitor through
/// shcore's SetProcessDpiAwareness(2), else system-wide through user32's SetProcessDPIAware.
/// Both are looked up at run time; on other platforms, or when neither can be called, it does
/// nothing. Result codes are ignored and nothing is reported.
void declare_dpi_awareness() noexcept;

/// Where "Meiryo UI" or "Consolas" is not installed (every platform but Windows), maps them to
/// installed families that carry Japanese and emoji glyphs, so that the window's texts render.
/// Does nothing on Windows. Call once after the QApplication exists; the program, the tests and
/// the screenshot tool do.
void install_font_substitutions();

/// Installs Qt's Japanese translation (file dialog, message box buttons) from Qt's translations
/// folder, which in the portable Windows folder is "translations" next to the program. Without
/// the catalogue nothing changes.
void install_qt_translations(QApplication& application);

} // namespace vantrel::ui

#pragma once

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

/// Loads Qt's own Japanese texts (file dialog, standard buttons) so that every dialog speaks the
/// window's language. Looks beside the program first ("translations", as a portable Windows
/// folder has it), then in Qt's installed translations. Returns false when none was found; the
/// dialogs then stay in English and nothing else changes.
bool install_translations();

} // namespace vantrel::ui

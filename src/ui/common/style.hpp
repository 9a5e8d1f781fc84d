#pragma once

// Fonts and colours shared by the window and the results pane.
#include <QColor>
#include <QFont>
#include <QLatin1String>
#include <QPalette>
#include <QWidget>

#include <string_view>

namespace vantrel::ui::style {

/// The window's font family, and the one of the score trace.
inline constexpr std::string_view UI_FONT = "Meiryo UI";
inline constexpr std::string_view LOG_FONT = "Consolas";

enum class FontStyle { plain, bold, underline };

inline QString family_name(std::string_view family) {
    return QLatin1String(family.data(), static_cast<qsizetype>(family.size()));
}

inline QFont make_font(std::string_view family, int point_size,
                       FontStyle font_style = FontStyle::plain) {
    QFont font(family_name(family), point_size);
    font.setBold(font_style == FontStyle::bold);
    font.setUnderline(font_style == FontStyle::underline);
    return font;
}

inline QFont ui_font(int point_size, FontStyle font_style = FontStyle::plain) {
    return make_font(UI_FONT, point_size, font_style);
}

/// A "#rrggbb" string or a colour name such as "white".
inline QColor colour(std::string_view name) {
    return QColor(QLatin1String(name.data(), static_cast<qsizetype>(name.size())));
}

/// Gives `widget` a filled background and, when `fg` is set, a text colour.
inline void paint(QWidget* widget, std::string_view bg, std::string_view fg = {}) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour(bg));
    if (!fg.empty())
        pal.setColor(QPalette::WindowText, colour(fg));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

} // namespace vantrel::ui::style

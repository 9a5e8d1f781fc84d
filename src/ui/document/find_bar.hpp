#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace vantrel::ui {

class DocumentView;

/// The find bar over the document view: a query field, "n / m", previous / next and close.
/// Enter goes to the next match, Shift+Enter to the previous one, Esc closes the bar. The query
/// is normalised like the blocks (NFKC), so full-width and half-width digits and letters find
/// each other. Hidden until `open`. UI thread only.
class FindBar final : public QWidget {
    Q_OBJECT

public:
    FindBar(DocumentView& view, QWidget* parent = nullptr);

    /// Shows the bar with its query selected and the focus in it; the query's matches are
    /// found again in the shown document.
    void open();
    /// Hides the bar, removes the find highlights and gives the focus to the document view.
    void close_bar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void show_count(long long current, std::size_t count);

    DocumentView& view_;
    QLineEdit* find_edit_ = nullptr;
    QLabel* find_count_ = nullptr;
};

} // namespace vantrel::ui

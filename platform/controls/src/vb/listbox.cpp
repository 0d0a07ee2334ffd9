// ListBox.
#include "controls/vb/listbox.h"

namespace vb {

ListBox::ListBox(QWidget* parent) : QListWidget(parent), ControlBase(this) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    // Follows the current row, not the mouse: setListIndex() and the arrow keys raise Click too,
    // while clicking the row that is already current does not.
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (!clearing_) Dispatch([this] { emit Click(); });
    });
}

void ListBox::AddItem(const QString& item, int index) {
    // An index out of range appends: -1, or 5 in a list of three, both insert at 3.
    const int at = (index < 0 || index > count()) ? count() : index;
    insertItem(at, item);
}

void ListBox::RemoveItem(int index) {
    if (index < 0 || index >= count()) return;
    // takeItem() hands the item over to the caller, so it must be deleted here.
    delete takeItem(index);
}

void ListBox::Clear() {
    // clear() can change the current row, and the flag keeps that from raising Click.
    clearing_ = true;
    clear();
    clearing_ = false;
}

int ListBox::ListIndex() const {
    const int row = currentRow();
    // Qt keeps the current row apart from the selection, so a row can be current without being
    // selected. That counts as no choice.
    if (row < 0 || !item(row) || !item(row)->isSelected()) return -1;
    return row;
}

void ListBox::setListIndex(int index) {
    if (index < 0 || index >= count()) {
        // Both calls are needed, one for the current row and one for the selection.
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

QString ListBox::List(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void ListBox::setList(int index, const QString& text) {
    if (QListWidgetItem* it = item(index)) it->setText(text);
}

// With nothing chosen, List(-1) finds no item and gives an empty string.
QString ListBox::Text() const { return List(ListIndex()); }

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // An invalid index, as for a click below the last item, keeps the flags of the base class.
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // Ctrl+click and Ctrl+Space would deselect the item; here they select it like a plain click.
    if (index.isValid() && (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

}  // namespace vb

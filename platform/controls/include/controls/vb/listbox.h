// ListBox: a single-selection list.
#pragma once

#include <QListWidget>
#include <QString>

#include "controls/vb/base.h"

namespace vb {

// Single-selection list box; items are clipped, not scrolled sideways. A click (with or without
// Ctrl) or Ctrl+Space selects the item; nothing but the program takes the selection away.
class ListBox : public QListWidget, public ControlBase {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    void AddItem(const QString& item, int index = -1);  // at index (-1: at the end)
    void RemoveItem(int index);
    void Clear();
    int ListIndex() const;  // -1: none selected
    void setListIndex(int index);
    QString List(int index) const;  // "" for an index outside the list
    void setList(int index, const QString& text);
    int ListCount() const { return count(); }
    QString Text() const;  // the selected item's text ("" when none)

signals:
    void Click();  // the selection changed (by the user or the program)

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    bool clearing_ = false;
};

}  // namespace vb

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Binds the variables of a request to a page's controls and to a list view of table rows:
// Get shows the values, Set collects them back. Controls by kind: QLabel (label, static
// text), QLineEdit (edit), QCheckBox, QComboBox, HvRadioGroup, and QTreeWidget for rows.
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "HvEditConstraint.h"
#include "HvSNMPRequest2Controls.h"

class HvOptionList;
class QCheckBox;
class QComboBox;
class QLineEdit;

// One variable (or part of one) bound to its controls.
struct HvControlBinding {
    int VarIndex = 0;
    int PartIndex = 0;                                // byte offset; 0 for the whole value
    std::uint32_t PartSyntax = 0;                     // the item's Syntax for the whole value
    const HvOptionList* BindingOptionList = nullptr;  // given with the binding, not owned
    int ControlCount = 0;
    std::vector<int> BitIndexes;  // one bit number per check box, or none
    std::vector<QPointer<QWidget>> Controls;
};

class HvSNMPRequest2Edits : public HvSNMPRequest2Controls {
public:
    using Hook = std::function<void()>;
    using SelectHandler = std::function<void(QTreeWidgetItem* row, bool selected)>;

    explicit HvSNMPRequest2Edits(QWidget* owner);
    ~HvSNMPRequest2Edits() override;

    // Each returns the binding's position in Bindings. Binding errors are raised (-520, -522, -521).
    int BindComboBox(int item, QComboBox* combo);
    int BindControl(int item, QWidget* control);
    int BindFormat(int item, const QString& format, const std::vector<QWidget*>& controls);
    template <typename... More>
    int BindFormat(int item, const QString& format, QWidget* control, More*... more) {
        return BindFormat(item, format, std::vector<QWidget*>{control, more...});
    }
    int BindBits(int item, const std::string& bitNumbers, const std::vector<QCheckBox*>& boxes);
    int BindPart(int item, int partIndex, std::uint32_t partSyntax, const HvOptionList* options, QWidget* control,
                 QWidget* second = nullptr);
    void Unbind(int item);

    // item index, or -1 for all.
    void ValuesToControls(int item = -1);
    void ControlsToValues(int item = -1);
    void EnableControls(bool enabled);
    void SetConstraintOwner(QWidget* owner) { Constraints.SetOwner(owner); }

    // List view of the table rows.
    void BindListView(QTreeWidget* view, bool autoSelect = true);
    void ListViewSelectItem(QTreeWidgetItem* row, bool selected);
    void AddColumns();
    void AddRow();
    void RowToValues();
    // The list-view column that shows an item, -1 when it has none.
    int ColumnOf(int item) const;

    Hook OnBeforeGet;
    Hook OnBeforeSet;
    Hook OnAfterGet;
    Hook OnAfterSet;
    // The page's own selection handler of the bound view, called first on every (de)selection.
    SelectHandler ListViewSelectHandler;
    QPointer<QTreeWidget> ListView;
    std::vector<HvControlBinding> Bindings;
    HvEditConstraint Constraints;
    std::uint8_t AutoSelect = 1;

protected:
    void DoBeforeGet() override;
    void DoBeforeSet() override;
    void DoRow() override;
    void DoCollectValues() override;
    void DoAfterGet() override;
    void DoAfterSet() override;

    // Items with a list-view column: hidden columns first, then visible ones, each in list order.
    std::vector<int> ColumnItems() const;
    // A row built from the column items; the caption is the first one's value unless given.
    void AppendRow(const QString* caption);
    static void LetWindowsRepaint();

private:
    int AddBinding(int item, int partIndex, std::uint32_t partSyntax, const HvOptionList* options,
                   std::vector<QWidget*> controls, std::vector<int> bits = {});
    const HvOptionList* OptionsOf(const HvControlBinding& b) const;
    bool IsWholeValue(const HvControlBinding& b) const;
    void Show(const HvControlBinding& b);
    // False when a choice control has nothing selected: the item then keeps its value.
    bool Collect(const HvControlBinding& b, std::string& whole);
    void ShowInEdits(const HvControlBinding& b, const std::string& text, const std::string& bytes);
    std::string CollectFromEdits(const HvControlBinding& b);

    QMetaObject::Connection selection_;
};

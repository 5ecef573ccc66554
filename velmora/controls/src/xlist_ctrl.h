// A report list whose cells are check boxes, drop-down combo cells, colour
// cells or plain text, each with its own colours; a column header can carry a
// check box that mirrors its column; a colour cell opens the colour dialog and
// reports the choice to the colour page that owns the list.
#pragma once
#include <QString>
#include <QTableWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QListWidget;

namespace velmora {

// The five operations a colour page gives its list (both colour pages have them).
class IColorPageOps {
public:
    virtual ~IColorPageOps() = default;
    virtual bool IsAnyRowChecked() const = 0;
    virtual bool IsRowChecked(int row) const = 0;
    virtual void ShowPickedColor(int row, uint32_t color) = 0;
    virtual void ApplyPickedColor() = 0;
    virtual void SetRowColor(int row, uint32_t color) = 0;
};

// One cell of a row.
struct XListCellData {
    uint32_t textColor = 0;
    uint32_t bkColor = 0xFFFFFF;
    int check = -1;  // -1 no check box, 0 unchecked, 1 checked
    int combo = 0;
    int comboDown = 0;
    const std::vector<QString>* strings = nullptr;  // the caller's; outlives the list
    int listHeight = 10;
    int initialSel = 0;
    int colorCell = 0;
};

// The colour dialog of colour cells (initial colour black); tests put a scripted one in place.
using XListColorDialog = std::function<bool(QWidget* parent, uint32_t& color)>;
XListColorDialog SetXListColorDialog(XListColorDialog dialog);

class CXListCtrl : public QTableWidget {
public:
    explicit CXListCtrl(QWidget* parent = nullptr);
    ~CXListCtrl() override;

    // Which page owns the list: 1 the first colour page, any other value the second.
    void SetPageKind(int kind) { m_pageKind = kind; }
    int GetPageKind() const { return m_pageKind; }
    // The operations of the page of a kind (1, or 2 for every other kind).
    void SetPageOps(int kind, IColorPageOps* ops) { (kind == 1 ? m_page1 : m_page2) = ops; }

    // A column with its title, alignment (Qt::AlignLeft, AlignHCenter, AlignRight) and width.
    int InsertColumn(int column, const QString& title, Qt::Alignment align, int width);
    int GetColumns() const { return columnCount(); }
    // A row with the text of its first cell; the new index, -1 for a negative row.
    int InsertItem(int row, const QString& text);
    int GetItemCount() const { return rowCount(); }
    // Text and colours (-1: the list's own text or window colour); 0 when out of range.
    bool SetItemText(int row, int column, const QString* text, int64_t textColor, int64_t bkColor);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    uint32_t GetItemBkColor(int row, int column) const;
    uint32_t GetItemTextColor(int row, int column) const;
    bool SetCheckbox(int row, int column, int state);
    int GetCheckbox(int row, int column) const;
    bool SetColorCell(int row, int column, bool flag);
    bool SetComboBox(int row, int column, bool enable, const std::vector<QString>* strings, int listHeight,
                     int initialSel);
    QString GetComboText(int row, int column) const { return GetItemText(row, column); }
    void SetGridlines(bool on) { setShowGrid(on); }
    // The cell's rectangle in the list's viewport; empty when out of range.
    QRect GetSubItemRect(int row, int column) const;
    // The header check box of a column: 0 none, 1 unchecked, 2 checked.
    int GetHeaderCheckedState(int column) const;
    void SetHeaderCheckedState(int column, int state);
    int CountCheckedItems(int column) const;
    const XListCellData* Cell(int row, int column) const;

    // A header click: toggles a header check box and every check box of its column.
    void OnColumnClick(int column);
    // The open combo list (null when none) and its closing as Escape or a choice does.
    QListWidget* ComboList() const { return m_comboList; }
    void CloseComboEscape();
    void CloseComboChoice();

    // Told after a check box was toggled by a click, and after a combo cell took a new value.
    std::function<void(int row, int column)> onCheckboxClicked;
    std::function<void(int row, int column)> onComboSelection;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class XListCellDelegate;
    bool InRange(int row, int column) const;
    XListCellData* MutableCell(int row, int column);
    void UpdateSubItem(int row, int column);
    void UpdateHeaderCheck(int column);
    void OpenComboList(int row, int column);
    void DestroyComboList();
    void PickColor(int row, int column);
    IColorPageOps* Page() const { return m_pageKind == 1 ? m_page1 : m_page2; }

    int m_pageKind = 1;
    IColorPageOps* m_page1 = nullptr;
    IColorPageOps* m_page2 = nullptr;
    std::vector<std::vector<XListCellData>> m_cells;
    std::vector<int> m_headerState;
    QListWidget* m_comboList = nullptr;
    int m_comboRow = -1, m_comboColumn = -1;
    QString m_initialText;
};

// A COLORREF (0x00BBGGRR) as a colour, and back.
QColor RefToColor(uint32_t ref);
uint32_t ColorToRef(const QColor& c);

}  // namespace velmora

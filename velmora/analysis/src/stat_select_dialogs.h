// "Channel Selection" and "Column Selection": which channels and which columns
// the statistics panel lists.
#pragma once
#include <QDialog>

#include <array>

class QCheckBox;

namespace velmora {

class CVelmoraDoc;

class CChannelSelectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 354;
    static constexpr int kChannels = 128;
    explicit CChannelSelectDlg(QWidget* parent = nullptr);

    // The check box id of channel c (0..127).
    static int BoxId(int channel);

    bool SetDocument(CVelmoraDoc* doc);
    void SetFlags(const std::array<int, kChannels>& flags) { m_flags = flags; }
    const std::array<int, kChannels>& Flags() const { return m_flags; }
    // Ticks and enables the boxes for the document's channels and the capture mode.
    void OnInitDialog();
    void OnSelectAll() { SetAll(true); }
    void OnClearAll() { SetAll(false); }
    QCheckBox* Box(int channel) const { return m_boxes[static_cast<size_t>(channel)]; }
    int EnabledCount() const { return m_count; }

    void accept() override;

private:
    void SetAll(bool on);
    void Disable(int channel);

    CVelmoraDoc* m_doc = nullptr;
    std::array<int, kChannels> m_flags{};
    std::array<QCheckBox*, kChannels> m_boxes{};
    int m_count = 0;
};

class CColumnSelectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 353;
    explicit CColumnSelectDlg(QWidget* parent = nullptr);

    // Flags of the columns 1..14 (index 0 is column 1).
    void SetFlags(const std::array<int, 14>& flags);
    const std::array<int, 14>& Flags() const { return m_flags; }
    // The box of column 1..14.
    QCheckBox* Box(int column) const { return m_boxes[static_cast<size_t>(column - 1)]; }

private:
    std::array<int, 14> m_flags{};
    std::array<QCheckBox*, 14> m_boxes{};
};

}  // namespace velmora

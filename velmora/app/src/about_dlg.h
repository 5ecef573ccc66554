// The About box: edition, version and the unit's serial number, the program's picture in a
// thin black frame, and the version page of the language's help folder.
#pragma once
#include <QDialog>
#include <QImage>
#include <string>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace velmora {

inline constexpr unsigned kIdAboutCommand = 57664;
inline constexpr unsigned kIdAboutMoreProtocolAnalyzers = 33132;
inline constexpr unsigned kAboutBitmapId = 499;

// What the box shows.
struct CAboutInfo {
    std::string editionText;   // "Standard V3.12(CN01)"
    std::string serialText;    // "000000-0000" without a unit
    int languageIndex = 0;
    std::string helpFolder;    // ends with '/'
};

// The box's title for a language index.
std::string AboutTitle(int languageIndex);

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(const CAboutInfo& info, QWidget* parent = nullptr);
    // Fills the box; false when the picture cannot be loaded (title, series and page stay).
    bool OnInitDialog();
    void SetEditionTexts();
    const QImage& Picture() const { return m_picture; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CAboutInfo m_info;
    QImage m_picture;
    QLabel* m_version = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_website = nullptr;
    QLabel* m_series = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_serial = nullptr;
    QLabel* m_pageCaption = nullptr;
    QTextBrowser* m_page = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace velmora

// Message boxes, dialog texts, the button row and the help opener of the kit.
#include "busui/setup_kit.h"

#include "platform/help_path.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"

#include <QEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <dlfcn.h>

namespace busui {

// Gathers helpers for setup windows: colour conversion, messages, time texts, language choice,
// button placement and help. Messages go to a replaceable handler, and while one is set the
// platform's own boxes are forwarded to it as well. Help takes two steps: HelpFilePath joins
// folder, language, file and topic, and OpenHelp has HelpPagePath turn that into a page path for
// the platform's opener. Handlers and folder overrides live in function-local statics, so one
// setting holds for the whole process.
QColor FromColorRef(uint32_t ref)
{
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// Red sits in the lowest byte and alpha is dropped: red 255, green 128, blue 0 gives 0x0080FF.
uint32_t ToColorRef(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

namespace {
SetupMessageHandler& MessageHandler()
{
    static SetupMessageHandler handler;
    return handler;
}
} // namespace

namespace {
// The program's box handler in place while a setup handler is set.
plat::MessageBoxHandler& ProgramBoxHandler()
{
    static plat::MessageBoxHandler handler;
    return handler;
}
bool& ForwardingBoxes()
{
    // True while the platform's handler is replaced by the forwarder. Without it a second setup
    // handler would save the forwarder as if it were the program's own.
    static bool forwarding = false;
    return forwarding;
}
}  // namespace

SetupMessageHandler SetSetupMessageHandler(SetupMessageHandler handler)
{
    // After the swap the parameter holds the previous handler, which is returned so that a caller
    // can put it back later.
    std::swap(MessageHandler(), handler);
    // The program's own boxes that a setup window raises (its help's) go to the same handler,
    // so that it sees every message the window gives.
    if (MessageHandler() && !ForwardingBoxes()) {
        // The forwarder looks the handler up at each box and captures nothing, so changing from
        // one setup handler to another needs no new installation.
        ProgramBoxHandler() = plat::SetMessageBoxHandler([](const plat::MessageBoxRequest& r) {
            if (MessageHandler())
                MessageHandler()({r.caption, r.text});
            // No user presses a button here, so the code that raised the box gets the default
            // answer for its flags.
            return plat::DefaultAnswer(r.flags);
        });
        ForwardingBoxes() = true;
    } else if (!MessageHandler() && ForwardingBoxes()) {
        plat::SetMessageBoxHandler(std::move(ProgramBoxHandler()));
        // A moved-from std::function has no specified content, so it is emptied explicitly.
        ProgramBoxHandler() = nullptr;
        ForwardingBoxes() = false;
    }
    return handler;
}

void ShowSetupMessage(QWidget* parent, const std::string& moduleName, const std::string& text)
{
    // With a handler set no window opens and the call returns directly; otherwise exec waits until
    // the user closes the box.
    if (MessageHandler()) {
        MessageHandler()({moduleName, text});
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(moduleName), QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    box.exec();
}

// Picks the unit from the unrounded value, prints three decimals and trims them: 0.0025 becomes
// "2.500", then "2.5ms". Rounding does not move to the next unit, so 0.0009999999 gives "1000us".
// Zero and negative values fail the comparisons and come out in ns.
QString FormatTimeText(double seconds)
{
    const char* unit = "ns";
    double v = seconds * 1e9;
    if (seconds >= 1.0) {
        unit = "s";
        v = seconds;
    } else if (seconds >= 1e-3) {
        unit = "ms";
        v = seconds * 1e3;
    } else if (seconds >= 1e-6) {
        unit = "us";
        v = seconds * 1e6;
    }
    // QString::asprintf prints "." whatever the locale
    QString t = QString::asprintf("%0.3f", v);
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    while (t.size() > 1 && t[0] == QLatin1Char('0') && t[1] != QLatin1Char('.'))
        t.remove(0, 1);
    // Zeros are cut only behind a decimal point: "100.000" shrinks to "100." and then to "100",
    // and the point stops the loop from eating the zeros of 100 itself.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    if (negative)
        t.prepend(QLatin1Char('-'));
    if (t.isEmpty() || !(t[0].isDigit() || t[0] == QLatin1Char('-')))
        t.prepend(QLatin1Char('0'));
    return t + QLatin1String(unit);
}

QString DialogText::In(int language) const
{
    const char* text = language == 1 ? simplified : language == 2 ? traditional : english;
    // A null or empty translation falls back to the English text, as does a language other than 1
    // or 2.
    return QString::fromUtf8(text && *text ? text : english);
}

// The position moves on for a null widget too, so a missing button leaves its gap: from x 10 the
// places are 10, 110 and 210.
void MoveButtonRow(QWidget* ok, QWidget* cancel, QWidget* defaults, int y, int x)
{
    for (QWidget* w : {ok, cancel, defaults}) {
        if (w)
            w->move(x, y);
        x += 100;
    }
}

namespace {
std::string& ProgramFolderSet()
{
    static std::string folder;
    return folder;
}
std::string& ModuleFolderSet()
{
    static std::string folder;
    return folder;
}
}  // namespace

void SetHelpFolders(const std::string& programFolder, const std::string& moduleFolder)
{
    ProgramFolderSet() = programFolder;
    ModuleFolderSet() = moduleFolder;
}

const std::string& HelpProgramFolderSet() { return ProgramFolderSet(); }

// A folder set through SetHelpFolders wins. Otherwise dladdr finds the library that contains the
// address, so the caller must pass one from inside its own module. The result is empty when the
// lookup fails.
std::string ModuleFolder(const void* address)
{
    if (!ModuleFolderSet().empty())
        return ModuleFolderSet();
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath().toStdString();
}

// Folder "/opt/app", language 1, file "Bus.chm" and topic "/a.htm" give
// "/opt/app//Help/Si//Bus.chm::/a.htm". HelpPagePath relies on the "//Help" and "::" marks.
std::string HelpFilePath(const std::string& folder, int language, const std::string& file, const std::string& topic)
{
    const char* part = language == 1   ? "//Help/Si//"
                       : language == 2 ? "//Help/Tr//"
                       : language == 0 ? "//Help//Eng//"
                                       : "//Help/Eng//";
    std::string path = folder + part + file;
    if (!topic.empty())
        path += "::" + topic;
    return path;
}

// Turns "/opt/app//Help/Si//Bus.chm::/a.htm" into "/opt/app/help/Si/Bus/a.htm", as long as
// decoding leaves the topic as it is. A path without a topic leads to index.htm.
std::string HelpPagePath(const std::string& path)
{
    std::string file = path, topic;
    if (const size_t at = path.find("::"); at != std::string::npos) {
        file = path.substr(0, at);
        topic = path.substr(at + 2);
    }
    // The folder before the "Help" part and the language after it.
    std::string folder = file, language = "Eng";
    if (const size_t at = file.find("//Help"); at != std::string::npos) {
        folder = file.substr(0, at);
        // The language is searched for behind the folder part only, so a "/Si/" in the
        // installation folder is not taken for one.
        const std::string rest = file.substr(at);
        if (rest.find("/Si/") != std::string::npos)
            language = "Si";
        else if (rest.find("/Tr/") != std::string::npos)
            language = "Tr";
    }
    std::string stem = QFileInfo(QString::fromStdString(file)).completeBaseName().toStdString();
    topic = plat::DecodeHelpTopic(topic);
    while (!topic.empty() && topic.front() == '/')
        topic.erase(0, 1);
    return folder + "/help/" + language + "/" + stem + "/" + (topic.empty() ? "index.htm" : topic);
}

HelpOpener SetHelpOpener(HelpOpener opener)
{
    return plat::SetHelpBrowser(std::move(opener));
}

namespace {

// Watches one window for F1 and the question mark of its caption. It is a child of that window, so
// it is deleted along with it.
class DialogHelp : public QObject {
public:
    DialogHelp(QWidget* window, std::function<void()> help) : QObject(window), m_window(window), m_help(std::move(help)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_window)
            return false;
        // A key press goes to the focused child first and gets here only if that child lets it
        // pass.
        const bool f1 = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1;
        if (f1 || e->type() == QEvent::WhatsThis || e->type() == QEvent::EnterWhatsThisMode) {
            m_help();
            return true;
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_help;
};

} // namespace

// Call it before the window is shown, since changing the flag hides a visible one. After a second
// call the newer filter sees events first and consumes them, so the older callback no longer runs.
void InstallDialogHelp(QWidget* window, std::function<void()> help)
{
    window->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    window->installEventFilter(new DialogHelp(window, std::move(help)));
}

bool OpenHelp(QWidget*, const std::string&, const std::string& path)
{
    // The program's one help opener: its browser, the English page for a Chinese one that does
    // not ship, and its own messages with the program's caption.
    return plat::OpenHelpFile(HelpPagePath(path));
}

} // namespace busui

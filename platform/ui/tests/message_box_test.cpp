// Message boxes through the replaceable handler, the default answers, the
// stderr fallback and boxes raised from a worker thread.
#include "platform/message_box.h"
#include "platform/ui_call.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Keeps each request with the thread that delivered it, at the same index in both vectors, and
// supplies the answer the handler returns. A test may change answer between calls.
struct Recorder {
    std::vector<plat::MessageBoxRequest> seen;
    std::vector<std::thread::id> threads;
    int answer = plat::IDOK;
};

// Installs a handler that records instead of showing a box. The handler is process-wide and points
// into this fixture, so TearDown removes it before rec is destroyed. Tests that need the built-in
// behaviour use plain TEST and depend on that removal.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            rec.seen.push_back(r);
            rec.threads.push_back(std::this_thread::get_id());
            return rec.answer;
        });
    }
    void TearDown() override { plat::SetMessageBoxHandler(nullptr); }
    Recorder rec;
};

TEST_F(MessageBoxTest, HandlerSeesTheProgramCaptionTextFlagsAndHelpId)
{
    rec.answer = plat::IDCANCEL;
    const int answer = plat::MessageBox("The file has changed!\r\nDo you want to save it before exiting?",
                                        plat::kMessageBoxCaption, plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION,
                                        61699);
    EXPECT_EQ(answer, plat::IDCANCEL);
    // With only a text given, the caption falls back to the program's and the flags to MB_OK, as
    // the second request shows below.
    plat::MessageBox("Logic Analyzer have one");
    ASSERT_EQ(rec.seen.size(), 2u);
    EXPECT_EQ(rec.seen[0].caption, "Vexora Logic Analyzer");
    EXPECT_EQ(rec.seen[0].flags, plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    EXPECT_EQ(rec.seen[0].helpId, 61699u);
    EXPECT_EQ(rec.seen[1].caption, "Vexora Logic Analyzer");
    EXPECT_EQ(rec.seen[1].text, "Logic Analyzer have one");
    EXPECT_EQ(rec.seen[1].flags, plat::MB_OK);
}

TEST_F(MessageBoxTest, SetHandlerGivesBackThePreviousOne)
{
    // The replacement answers IDNO without recording. Putting the returned handler back must
    // restore the fixture's recorder, which is why the second call gives the newly set IDYES.
    auto previous = plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDNO; });
    EXPECT_EQ(plat::MessageBox("q", "c", plat::MB_YESNO), plat::IDNO);
    plat::SetMessageBoxHandler(previous);
    rec.answer = plat::IDYES;
    EXPECT_EQ(plat::MessageBox("q", "c", plat::MB_YESNO), plat::IDYES);
}

TEST(MessageBoxAnswers, DefaultAndCancelledAnswersByButtons)
{
    // The default answer follows the MB_DEFBUTTON flag; the cancelled answer depends on the button
    // set alone. For MB_YESNO with MB_DEFBUTTON2 both are IDNO, while plain MB_YESNO gives IDYES
    // and IDNO. A default button beyond the last one falls back to the first, and an icon flag
    // changes neither answer.
    struct Case {
        unsigned flags;
        int defaultAnswer;
        int cancelledAnswer;
    };
    const Case cases[] = {
        {plat::MB_OK, plat::IDOK, plat::IDOK},
        {plat::MB_OK | plat::MB_ICONERROR, plat::IDOK, plat::IDOK},
        {plat::MB_OKCANCEL, plat::IDOK, plat::IDCANCEL},
        {plat::MB_OKCANCEL | plat::MB_DEFBUTTON2, plat::IDCANCEL, plat::IDCANCEL},
        {plat::MB_YESNO, plat::IDYES, plat::IDNO},
        {plat::MB_YESNO | plat::MB_DEFBUTTON2, plat::IDNO, plat::IDNO},
        {plat::MB_YESNOCANCEL | plat::MB_ICONWARNING, plat::IDYES, plat::IDCANCEL},
        {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3, plat::IDCANCEL, plat::IDCANCEL},
        {plat::MB_YESNO | plat::MB_DEFBUTTON3, plat::IDYES, plat::IDNO},  // no third button
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::DefaultAnswer(c.flags), c.defaultAnswer) << std::hex << c.flags;
        EXPECT_EQ(plat::CancelledAnswer(c.flags), c.cancelledAnswer) << std::hex << c.flags;
    }
}

TEST(MessageBoxFallback, WithoutAWindowSystemTheTextGoesToStderr)
{
    // The fallback applies only without an application object. The other tests create theirs as
    // locals, so none outlives its test.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    testing::internal::CaptureStderr();
    const int answer = plat::MessageBox("Hardware Searching failed!", plat::kMessageBoxCaption,
                                        plat::MB_YESNO | plat::MB_DEFBUTTON2);
    const std::string err = testing::internal::GetCapturedStderr();
    // Nobody can click here, so the answer is the default one: the second button of Yes and No.
    EXPECT_EQ(answer, plat::IDNO);
    EXPECT_NE(err.find("Vexora Logic Analyzer: Hardware Searching failed!"), std::string::npos) << err;
}

TEST_F(MessageBoxTest, FromAWorkerTheBoxIsShownOnTheUiThread)
{
    int argc = 1;
    char arg0[] = "message_box_test";
    char* argv[] = {arg0, nullptr};
    // The application object makes this thread the UI thread, which the thread id check at the end
    // relies on.
    QCoreApplication app(argc, argv);
    rec.answer = plat::IDYES;
    std::atomic<bool> finished{false};
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = plat::MessageBox("Do you want to replace it?", plat::kMessageBoxCaption, plat::MB_YESNO);
        finished = true;
    });
    // The handler runs on this thread only while events are pumped, and the worker stays blocked
    // until it has answered. The join comes after that.
    ASSERT_TRUE(plat::WaitPumping([&] { return finished.load(); }, 10000));
    worker.join();
    EXPECT_EQ(answer, plat::IDYES);
    ASSERT_EQ(rec.threads.size(), 1u);
    EXPECT_EQ(rec.threads[0], std::this_thread::get_id());
}

TEST_F(MessageBoxTest, ABoxCancelledAtShutdownGivesTheCancelledAnswer)
{
    int argc = 1;
    char arg0[] = "message_box_test";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = plat::MessageBox("Replace?", plat::kMessageBoxCaption, plat::MB_YESNO); });
    // This thread sleeps without pumping events, so the worker's request stays pending. The pause
    // gives the worker time to raise it before the cancel.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    plat::UiCall::CancelPending();
    worker.join();
    // IDNO is the cancelled answer for Yes and No. It cannot come from the recorder, which would
    // have returned IDOK and kept the request.
    EXPECT_EQ(answer, plat::IDNO);
    EXPECT_TRUE(rec.seen.empty());
}

}  // namespace

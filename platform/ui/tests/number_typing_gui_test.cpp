// The typed-number rule as a person meets it in a plain field: the decimal mark of a decimal
// field, the refused mark of a whole-number field, and the keys a validator, a range or a
// length would drop, each with its balloon, in the program's language.
#include "platform/number_typing.h"
#include "platform/string_table.h"

#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using plat::NumberKind;
using plat::TypedMark;

TEST(NumberTyping, TheRuleForEachTypedCharacter)
{
    struct Case {
        NumberKind kind;
        char typed;
        TypedMark mark;
    };
    const Case cases[] = {
        {NumberKind::Decimal, ',', TypedMark::AsPoint}, {NumberKind::Decimal, '.', TypedMark::None},
        {NumberKind::Decimal, '5', TypedMark::None},    {NumberKind::Whole, ',', TypedMark::Refused},
        {NumberKind::Whole, '.', TypedMark::Refused},   {NumberKind::Whole, '5', TypedMark::None},
        {NumberKind::Whole, 'x', TypedMark::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.typed) + (c.kind == NumberKind::Whole ? " whole" : " decimal"));
        EXPECT_EQ(plat::MarkOfTyped(c.kind, QChar(c.typed)), c.mark);
    }
}

// What a plain field shows after each text typed key by key, and the balloon it shows.
struct FieldCase {
    const char* what;
    std::function<QWidget*()> make;
    const char* typed;
    const char* shown;
    const char* balloon;  // empty: none
};

QString ShownText(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->findChild<QLineEdit*>()->text();
    return static_cast<QLineEdit*>(w)->text();
}

TEST(NumberTyping, PlainFieldsFollowTheRuleWithAWordAtTheField)
{
    const char* const numberOnly = "Only a number can be typed here.";
    const FieldCase cases[] = {
        {"decimal line edit", [] { auto* e = new QLineEdit; plat::FollowNumberRule(e, NumberKind::Decimal); return e; },
         "12,5", "12.5", ""},
        {"whole line edit", [] { auto* e = new QLineEdit; plat::FollowNumberRule(e, NumberKind::Whole); return e; },
         "12,", "12", numberOnly},
        {"whole line edit, a point", [] { auto* e = new QLineEdit; plat::FollowNumberRule(e, NumberKind::Whole); return e; },
         "2.", "2", numberOnly},
        {"decimal spin box",
         [] {
             auto* s = new QDoubleSpinBox;
             s->setLocale(QLocale::c());
             s->setRange(0, 100);
             plat::FollowNumberRule(s, NumberKind::Decimal);
             return static_cast<QWidget*>(s);
         },
         "12,5", "12.5", ""},
        {"whole spin box above its maximum",
         [] {
             auto* s = new QSpinBox;
             s->setRange(0, 255);
             plat::FollowNumberRule(s, NumberKind::Whole);
             return static_cast<QWidget*>(s);
         },
         "999", "99", "Enter a value from 0 to 255. The field holds 99."},
        {"validator's range",
         [] {
             auto* e = new QLineEdit;
             e->setValidator(new QIntValidator(1, 50, e));
             plat::FollowNumberRule(e, NumberKind::Whole);
             return e;
         },
         "123", "12", "Enter a value from 1 to 50. The field holds 12."},
        {"length limit",
         [] {
             auto* e = new QLineEdit;
             e->setMaxLength(3);
             plat::WordForDroppedKeys(e);
             return e;
         },
         "1234", "123", "No more can be typed here."},
        {"any text, no limit reached", [] { auto* e = new QLineEdit; plat::WordForDroppedKeys(e); return e; },
         "12,5", "12,5", ""},
        // An editable list box takes the keys itself and hands them to its edit part directly.
        {"whole list box",
         [] {
             auto* c = new QComboBox;
             c->setEditable(true);
             plat::FollowNumberRule(c->lineEdit(), NumberKind::Whole);
             return static_cast<QWidget*>(c);
         },
         "12,", "12", numberOnly},
        {"decimal list box",
         [] {
             auto* c = new QComboBox;
             c->setEditable(true);
             plat::FollowNumberRule(c->lineEdit(), NumberKind::Decimal);
             return static_cast<QWidget*>(c);
         },
         "12,5", "12.5", ""},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> field(c.make());
        field->show();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(field.get()))
            spin->selectAll();  // a person's first key replaces the number
        QTest::keyClicks(field.get(), QString::fromLatin1(c.typed));
        EXPECT_EQ(ShownText(field.get()).toStdString(), c.shown);
        auto* combo = qobject_cast<QComboBox*>(field.get());
        EXPECT_EQ(plat::FieldBalloonText(combo ? combo->lineEdit() : field.get()).toStdString(), c.balloon);
    }
}

// A field that shows a time or a count of samples follows the kind it shows at each key.
TEST(NumberTyping, AFieldOfTimeOrSamplesFollowsWhatItShows)
{
    bool samples = true;
    QLineEdit edit;
    plat::FollowNumberRule(&edit, [&] { return samples ? NumberKind::Whole : NumberKind::Decimal; });
    edit.show();
    QTest::keyClicks(&edit, "12,");
    EXPECT_EQ(edit.text().toStdString(), "12");
    EXPECT_EQ(plat::FieldBalloonText(&edit).toStdString(), "Only a number can be typed here.");
    plat::HideFieldBalloon(&edit);
    samples = false;
    QTest::keyClicks(&edit, ",5us");
    EXPECT_EQ(edit.text().toStdString(), "12.5us");
    EXPECT_TRUE(plat::FieldBalloonText(&edit).isEmpty());
}

// The balloon speaks the string table's language, or the program's own words where it gives them.
TEST(NumberTyping, TheBalloonSpeaksTheProgramsLanguage)
{
    QLineEdit edit;
    plat::FollowNumberRule(&edit, NumberKind::Whole);
    edit.show();
    plat::StringTable::Instance().SetLanguage(plat::langSimplified);
    QTest::keyClick(&edit, ',');
    EXPECT_EQ(plat::FieldBalloonText(&edit).toStdString(), "此处只能键入数字。");
    plat::StringTable::Instance().SetLanguage(plat::langEnglish);

    plat::NumberWords words;
    words.numberOnly = [] { return std::string("Hier kann nur eine Zahl eingegeben werden."); };
    const plat::NumberWords before = plat::SetNumberWords(words);
    plat::HideFieldBalloon(&edit);
    QTest::keyClick(&edit, '.');
    EXPECT_EQ(plat::FieldBalloonText(&edit).toStdString(), "Hier kann nur eine Zahl eingegeben werden.");
    // the words it does not give are the platform's
    EXPECT_EQ(plat::FieldFullWord(), "No more can be typed here.");
    plat::SetNumberWords(before);
    EXPECT_TRUE(edit.text().isEmpty());
}

}  // namespace

namespace {

// A toolkit dialog's own sub-window (a properties dialog behind a button, made when it is
// pressed) takes the rule of the window that opened it as it is shown.
TEST(NumberTyping, TheWindowsARuledWindowOpensLaterFollowTheRule)
{
    QDialog window;
    plat::FollowNumberRuleInside(window);
    QDialog sub(&window);
    auto* spin = new QSpinBox(&sub);
    spin->setRange(0, 999);
    auto* decimal = new QDoubleSpinBox(&sub);
    decimal->setLocale(QLocale::c());
    decimal->setDecimals(2);
    decimal->setRange(0, 999);
    sub.show();  // made and shown after the rule was given
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("12,"));
    EXPECT_EQ(spin->text().toStdString(), "12");  // the mark refused where it is typed
    EXPECT_EQ(plat::FieldBalloonText(spin).toStdString(), "Only a number can be typed here.");
    decimal->selectAll();
    QTest::keyClicks(decimal, QStringLiteral("12,5"));
    EXPECT_EQ(decimal->text().toStdString(), "12.5");
}

}  // namespace

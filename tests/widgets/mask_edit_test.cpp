// The masked edit: its change, key and exit events, and the text as shown with the mask's blanks.
#include "widgets/mask_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ondrel::widgets;

namespace {

// Gathers change, key and exit callbacks in one list as short strings, so a test checks the order
// between kinds of event as well as their content.
class MaskEditEvents : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before OnChange is attached, so applying the mask can't add an entry to events.
        edit.SetEditMask("#####");
        edit.OnChange = [this](QWidget* sender) {
            EXPECT_EQ(sender, &edit);
            events.push_back("change " + edit.Text().toStdString());
        };
        edit.OnKeyPress = [this](QWidget*, QChar key) { events.push_back(key == '\r' ? "enter" : "key " + QString(key).toStdString()); };
        edit.OnExit = [this](QWidget*) { events.push_back("exit"); };
    }

    MaskEdit edit;
    std::vector<std::string> events;
};

} // namespace

TEST_F(MaskEditEvents, TextKeepsTheMasksBlanks)
{
    // Three characters in a five-place mask: the last two places are padded with blanks.
    edit.SetText("1 2");
    EXPECT_EQ(edit.Text().toStdString(), "1 2  "); // not "12": a blank inside is not a digit
    edit.SetText("-250");
    EXPECT_EQ(edit.Text().toStdString(), "-250 ");
    edit.SetText("1234567");
    EXPECT_EQ(edit.Text().toStdString(), "12345");
    // One change per SetText, and Text() already holds the new value when the handler runs.
    EXPECT_EQ(events, (std::vector<std::string>{"change 1 2  ", "change -250 ", "change 12345"}));
}

TEST_F(MaskEditEvents, KeysComeBeforeTheFieldTakesThemAndEnterIsACarriageReturn)
{
    QTest::keyClick(&edit, Qt::Key_4);
    // Return and the keypad's Enter are different Qt keys; both arrive as '\r' and neither adds a
    // change.
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    EXPECT_EQ(events, (std::vector<std::string>{"key 4", "change 4    ", "enter", "enter"}));
}

TEST_F(MaskEditEvents, LeavingTheFieldIsItsExitAndTheColourItsStatus)
{
    // Sent straight to the widget, so no window has to be shown or activated.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(events, (std::vector<std::string>{"exit"}));
    edit.SetColor(QColor(0, 255, 0));
    EXPECT_EQ(edit.Color(), QColor(0, 255, 0));
}

/*
 * Checks two GUI helpers. DarkenColor takes a percentage off each colour channel and rounds the
 * result. SetupFormLook gives the focused input field of a form the tooltip background, and gives
 * the field its normal base colour back when focus moves away.
 */
#include "common/uToolsGui.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(DarkenColor, RoundsEachChannel)
{
    struct Case {
        QColor color;
        int percent;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {QColor(255, 255, 255), 3, QColor(247, 247, 247)}, // 255 * 3 / 100 = 7.65 -> 8
        {QColor(100, 50, 16), 3, QColor(97, 48, 16)},      // 1.5 -> 2, 0.48 -> 0
        {QColor(10, 20, 30), 0, QColor(10, 20, 30)},
        {QColor(10, 20, 30), 100, QColor(0, 0, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DarkenColor(c.color, c.percent), c.expected) << qPrintable(c.color.name()) << " " << c.percent;
}

TEST(SetupFormLook, FocusedFieldShowsTheTooltipColour)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *first = new QLineEdit(&form);
    auto *second = new QLineEdit(&form);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &form));
    // If the tooltip and base colours were the same, a focus change could not be seen in the
    // palette, so the test stops here instead of passing for nothing.
    ASSERT_NE(QApplication::palette().color(QPalette::ToolTipBase), QApplication::palette().color(QPalette::Base));
    SetupFormLook(&form);
    form.show();
    // The form is made the active window so that setFocus below leads to real focus changes.
    QApplication::setActiveWindow(&form);

    first->setFocus();
    // processEvents delivers the pending focus events, so the palette change tied to them is in
    // place before it is read.
    QApplication::processEvents();
    EXPECT_EQ(first->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
    second->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(first->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(second->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
}

} // namespace

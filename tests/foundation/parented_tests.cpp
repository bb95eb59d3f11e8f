// Parented forms (owned by a window handle) and group-box captions.
#include "foundation/cControlsOrg.h"
#include "foundation/qzvGrpBxFmt.h"
#include "platform/win/WidgetWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

// A click as the window system delivers it, so that the application's modality rules apply.
void clickThroughWindow(QWidget* pWidget)
{
    // The click goes to the native window, so its position is the widget's centre mapped into
    // window coordinates. windowHandle() is null until the top-level window has been created, so
    // show the host before calling this.
    QTest::mouseClick(pWidget->window()->windowHandle(), Qt::LeftButton, {},
                      pWidget->mapTo(pWidget->window(), pWidget->rect().center()));
}

// With no owner given, the handle alone decides the parent. What holds only while the form is open
// is sampled inside exec().
TEST(ParentedForm, FormForAHostWindowStaysAboveItAndIsModalToIt)
{
    auto host = std::make_unique<QWidget>();
    host->setWindowTitle(QStringLiteral("host main window"));
    auto* hostButton = new QPushButton(QStringLiteral("Host"), host.get());
    int hostClicks = 0;
    QObject::connect(hostButton, &QPushButton::clicked, [&] { ++hostClicks; });
    host->show();
    const HWND hostHandle = win::handleOf(host.get());
    ASSERT_NE(hostHandle, nullptr);

    auto* form = new TParentedForm(hostHandle, nullptr);
    QPointer<TParentedForm> guard(form);
    EXPECT_EQ(form->ParentWindow(), hostHandle);
    EXPECT_EQ(form->parentWidget(), host.get());
    EXPECT_TRUE(form->isWindow()) << "a window of its own, owned by the host window";

    auto* ok = new QPushButton(QStringLiteral("OK"), form);
    QObject::connect(ok, &QPushButton::clicked, form, &QDialog::accept);
    QWidget* activeModal = nullptr;
    QWindow* transientParent = nullptr;
    // exec() does not return until the form closes, so the timer is queued first and fires inside
    // its event loop. The results go into locals that are checked afterwards.
    QTimer::singleShot(0, form, [&] {
        activeModal = QApplication::activeModalWidget();
        transientParent = form->windowHandle() ? form->windowHandle()->transientParent() : nullptr;
        clickThroughWindow(hostButton); // blocked while the form is open
        // This click goes straight to the button and accepts the form; without it exec() would not
        // return and the test would hang.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(form->exec(), QDialog::Accepted);
    EXPECT_EQ(activeModal, form);
    EXPECT_EQ(transientParent, host->windowHandle());
    EXPECT_EQ(hostClicks, 0);
    // The same click now counts, which shows that the zero above came from modality and not from a
    // click that missed the button.
    clickThroughWindow(hostButton);
    EXPECT_EQ(hostClicks, 1) << "the host takes clicks again once the form is closed";

    // The caller frees it; the host window goes on.
    delete form;
    EXPECT_FALSE(guard);
    EXPECT_TRUE(host->isVisible());
}

// The child lives in host B while the handle given is A's: the form must take B, the window that
// contains its owner.
TEST(ParentedForm, AnOwnersWindowReplacesTheGivenParent)
{
    QWidget hostA, hostB;
    hostA.setWindowTitle(QStringLiteral("A"));
    hostB.setWindowTitle(QStringLiteral("B"));
    auto* child = new QWidget(&hostB);
    const HWND handleA = win::handleOf(&hostA);
    const HWND handleB = win::handleOf(&hostB);

    QPointer<TParentedForm> form = new TParentedForm(handleA, child);
    EXPECT_EQ(form->ParentWindow(), handleB);
    EXPECT_EQ(form->parentWidget(), &hostB);

    QPointer<TParentedForm> plain = new TParentedForm(child);
    EXPECT_EQ(plain->ParentWindow(), handleB);

    // The owner frees its forms when it goes, even before its window does.
    delete child;
    // Host B, the forms' parent widget, is still alive here, so only the owner's end can have
    // cleared these pointers.
    EXPECT_FALSE(form);
    EXPECT_FALSE(plain);
}

TEST(ParentedForm, WithoutAUsableParentTheFormStandsAlone)
{
    HWND stale = nullptr;
    {
        // The handle is read while the widget exists and kept beyond it: a non-null value whose
        // widget is gone.
        QWidget gone;
        stale = win::handleOf(&gone);
        ASSERT_NE(stale, nullptr);
    }
    const HWND handles[] = {nullptr, stale};
    for (HWND handle : handles) {
        TParentedForm form(handle, nullptr);
        EXPECT_EQ(form.ParentWindow(), handle);
        EXPECT_EQ(form.parentWidget(), nullptr);
        EXPECT_TRUE(form.isWindow());
    }
    TParentedForm noOwner;
    EXPECT_EQ(noOwner.ParentWindow(), nullptr);
    EXPECT_EQ(noOwner.parentWidget(), nullptr);
}

TEST(GroupBoxCaptions, PaddedWithOneBlankEachSideOnce)
{
    // Blanks and tabs at the ends become one blank each, blanks inside the caption stay, and an
    // empty caption gets no padding.
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"  Address", " Address "},
        {"Address", " Address "},
        {" Address ", " Address "},
        {"Delivery  address \t", " Delivery  address "},
        {"", ""},
    };
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* frame = new QWidget(&form); // a frame on the form: its boxes are reached through it
    layout->addWidget(frame);
    auto* top = new QGroupBox(&form); // a box directly on the form
    QList<QGroupBox*> boxes;
    for (const Case& c : cases) {
        auto* outer = new QGroupBox(QString::fromUtf8(c.given), frame);
        auto* inner = new QGroupBox(QString::fromUtf8(c.given), outer);
        boxes << outer << inner;
    }
    top->setTitle(QStringLiteral("Top"));

    formatGroupBoxes(&form);
    // The titles are formatted again before the second pass, so " Address " must stay as it is and
    // not gain a blank per call.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first pass" : "second pass");
        for (int i = 0; i < int(std::size(cases)); ++i) {
            EXPECT_EQ(boxes[2 * i]->title(), QString::fromUtf8(cases[i].expected)) << cases[i].given;
            EXPECT_EQ(boxes[2 * i + 1]->title(), QString::fromUtf8(cases[i].expected)) << "nested";
        }
        EXPECT_EQ(top->title(), QStringLiteral(" Top "));
        formatGroupBoxes(&form);
    }
    formatGroupBoxes(nullptr);
}

} // namespace

/*
 * Checks how the store saves and restores window placement, values kept per form, and the state of
 * file dialogs. Placement travels in a TFormKey: setFormKey writes a form's bounds to the
 * registry, getFormKey reads them back and fits them to the work area and the form's size limits,
 * and applyFormKey puts them on a window. Tests of damaged or extreme placements write the
 * registry values directly, since a real window would not produce them. The form that is passed in
 * matters when reading too, because it supplies the values the key lacks.
 */
#include "tests/foundation/settings_fixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The path follows the application and version set by the fixture. It ends in a backslash so that
// a form's key name can be appended directly.
const QString kForms = QStringLiteral("\\Software\\Corvath\\TestApp\\2.5\\Forms\\");

// The area left free by panels and docks, which is what getFormKey fits a placement into. Centring
// and the cut of oversized windows are measured against the full screen geometry instead.
QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Writes just the values it is given, so a test can leave some out and build an incomplete key. A
// failed ASSERT ends this function but not the test that called it.
void writeFormKey(const QString& pName, std::initializer_list<std::pair<const char*, int>> pValues)
{
    TRegistry reg;
    ASSERT_TRUE(reg.openKey(kForms + pName, true));
    for (const auto& [name, value] : pValues)
        reg.writeInteger(QString::fromLatin1(name), value);
}

TEST_F(SettingsTest, FormKeyRoundTripOfAFormWithoutWindow)
{
    QWidget form;
    form.setGeometry(100, 120, 300, 200);
    store.setFormKey(&form, QStringLiteral("main"));

    TRegistry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(kForms + QStringLiteral("main")));
    EXPECT_EQ(reg.readInteger(QStringLiteral("Show")), 1);
    EXPECT_EQ(reg.readInteger(QStringLiteral("State")), 0);
    EXPECT_EQ(reg.readInteger(QStringLiteral("MonitorNum")), 0);

    QWidget other;
    // These bounds differ from the stored ones, so the rectangle expected below can come from the
    // registry alone.
    other.setGeometry(10, 10, 50, 50);
    const TFormKey key = store.getFormKey(&other, QStringLiteral("main"));
    EXPECT_TRUE(key.Valid);
    EXPECT_EQ(QRect(key.Left, key.Top, key.Width, key.Height), QRect(100, 120, 300, 200));
    EXPECT_EQ(key.State, wsNormal);
    EXPECT_EQ(changes.count, 0); // placement is no setting change
}

TEST_F(SettingsTest, FormKeyOfAShownWindowUsesItsNormalPosition)
{
    QDialog form;
    form.setGeometry(60, 70, 320, 240);
    form.show();
    // Taken after show() because the window system may move or resize the window; the stored key
    // is compared with what was really shown.
    const QRect shown = form.geometry();
    store.setFormKey(&form); // empty name: the class name
    const TFormKey key = store.getFormKey(&form, QStringLiteral("QDialog"));
    EXPECT_TRUE(key.Valid);
    EXPECT_EQ(QRect(key.Left, key.Top, key.Width, key.Height), shown);
}

TEST_F(SettingsTest, FormKeyIsPulledBackIntoTheWorkArea)
{
    const QRect wa = workArea();
    QWidget form;
    form.setGeometry(10, 20, 300, 200);

    // No key: not valid, the form's own bounds.
    TFormKey key = store.getFormKey(&form, QStringLiteral("none"));
    EXPECT_FALSE(key.Valid);
    EXPECT_EQ(QRect(key.Left, key.Top, key.Width, key.Height), QRect(10, 20, 300, 200));

    // Still pulled in when the form lies wholly outside.
    form.setGeometry(wa.x() + wa.width() + 500, -5000, 300, 200);
    // The position is moved just far enough for the whole form to fit. With a work area of 1024 by
    // 768 at 0,0, a left edge of 1524 becomes 1024 - 300 = 724 and a top of -5000 becomes 0.
    key = store.getFormKey(&form, QStringLiteral("none"));
    EXPECT_EQ(key.Left, wa.x() + wa.width() - 300);
    EXPECT_EQ(key.Top, wa.y());

    // A monitor number beyond the monitors present becomes 0, with the form's own monitor's work area.
    writeFormKey(QStringLiteral("far"), {{"MonitorNum", 3}, {"Left", 9000}, {"Top", 9000}, {"Width", 300},
                                         {"Height", 200}, {"State", 2}});
    key = store.getFormKey(&form, QStringLiteral("far"));
    // The key has no Show value and still counts as valid.
    EXPECT_TRUE(key.Valid);
    EXPECT_EQ(key.MonitorNum, 0);
    EXPECT_EQ(key.Left, wa.x() + wa.width() - 300);
    EXPECT_EQ(key.Top, wa.y() + wa.height() - 200);
    EXPECT_EQ(key.State, wsMaximized);

    // Size constraints win over the stored size.
    form.setMinimumWidth(400);
    writeFormKey(QStringLiteral("small"), {{"Left", 0}, {"Top", 0}, {"Width", 50}, {"Height", 60}, {"State", 0}});
    // The minimum width of 400 raises the stored 50, while the height of 60 stays because no
    // minimum height was set.
    key = store.getFormKey(&form, QStringLiteral("small"));
    EXPECT_EQ(key.Width, 400);
    EXPECT_EQ(key.Height, 60);
}

TEST_F(SettingsTest, DamagedFormKeyIsInvalidButKeepsWhatWasRead)
{
    QWidget form;
    form.setGeometry(10, 20, 300, 200);
    writeFormKey(QStringLiteral("half"), {{"Left", 40}});
    const TFormKey key = store.getFormKey(&form, QStringLiteral("half"));
    EXPECT_FALSE(key.Valid);
    EXPECT_EQ(key.Left, 40);
    // Top is missing from the key, so the form's own 20 stands beside the stored Left of 40.
    EXPECT_EQ(key.Top, 20);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SettingsTest, ApplyFormKey)
{
    TFormKey key;
    key.Valid = true;
    key.Left = 30;
    key.Top = 40;
    key.Width = 350;
    key.Height = 250;
    key.State = wsMinimized; // a stored minimised state comes back as normal

    QWidget sizeable;
    sizeable.resize(100, 100);
    EXPECT_TRUE(store.applyFormKey(&sizeable, key));
    EXPECT_EQ(sizeable.geometry(), QRect(30, 40, 350, 250));
    EXPECT_EQ(sizeable.windowState(), Qt::WindowNoState);

    QWidget fixed;
    // A window of fixed size takes the stored position but keeps its own 120 by 90.
    fixed.setFixedSize(120, 90);
    EXPECT_TRUE(store.applyFormKey(&fixed, key));
    EXPECT_EQ(fixed.geometry(), QRect(30, 40, 120, 90));

    // Not valid: centred on the primary screen at its own size.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget plain;
    // Odd sizes pin down the rounding: on a screen 1024 wide, (1024 - 301) / 2 gives 361, with the
    // half pixel dropped.
    plain.resize(301, 201);
    EXPECT_FALSE(store.applyFormKey(&plain, TFormKey{}));
    EXPECT_EQ(plain.pos(), QPoint((screen.width() - 301) / 2, (screen.height() - 201) / 2));
}

TEST_F(SettingsTest, ShowingWithTheStoredPlacement)
{
    writeFormKey(QStringLiteral("main"), {{"Left", 40}, {"Top", 50}, {"Width", 320}, {"Height", 240}, {"State", 0},
                                          {"MonitorNum", 0}, {"Show", 1}});
    QWidget form;
    form.resize(100, 100);
    EXPECT_TRUE(store.showForm(&form, QStringLiteral("main")));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), QRect(40, 50, 320, 240));

    // Hidden placement: the stored rectangle, but not shown.
    QWidget hidden;
    hidden.resize(100, 100);
    // The second argument asks for a hidden window; the huge window below passes false and becomes
    // visible.
    store.setWindowPlacement(&hidden, true, QStringLiteral("main"));
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(hidden.geometry(), QRect(40, 50, 320, 240));
    // Without a stored key the call returns false and does not show the window.
    EXPECT_FALSE(store.applyWindowPlacement(&hidden, QStringLiteral("none"), false));
    EXPECT_FALSE(hidden.isVisible());

    // A stored size larger than the monitor is cut to it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a screen of 1024 by 768 the key holds 2048 by 1536, and the window must come out at
    // exactly 1024 by 768.
    writeFormKey(QStringLiteral("huge"), {{"Left", 0}, {"Top", 0}, {"Width", screen.width() * 2},
                                          {"Height", screen.height() * 2}, {"State", 0}, {"MonitorNum", 0}});
    QWidget huge;
    store.setWindowPlacement(&huge, false, QStringLiteral("huge"));
    EXPECT_TRUE(huge.isVisible());
    EXPECT_EQ(huge.geometry().size(), screen.size());
}

TEST_F(SettingsTest, FormValuesCompareBeforeWriting)
{
    QDialog form;
    EXPECT_TRUE(store.setFormBooleanKey(&form, QStringLiteral("expanded"), true));
    EXPECT_TRUE(store.setFormBooleanKey(&form, QStringLiteral("expanded"), true));
    EXPECT_TRUE(store.setFormIntegerKey(&form, QStringLiteral("column"), 42));
    EXPECT_TRUE(store.setFormIntegerKey(&form, QStringLiteral("column"), 42));
    EXPECT_TRUE(store.setFormSettingKey(&form, QStringLiteral("filter"), QStringLiteral("abc")));
    EXPECT_TRUE(store.setFormSettingKey(&form, QStringLiteral("filter"), QStringLiteral("abc")));
    // Six calls give three notifications: the second call of each pair finds the same value,
    // returns true and announces nothing.
    EXPECT_EQ(changes.count, 3);

    TRegistry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(kForms + QStringLiteral("QDialog")));
    // Form booleans are stored as integers, unlike the booleans of setBooleanKey, which are stored
    // as text.
    EXPECT_EQ(reg.getDataType(QStringLiteral("expanded")), TRegDataType::rdInteger);
    EXPECT_EQ(reg.readInteger(QStringLiteral("expanded")), 1);

    EXPECT_TRUE(store.getFormBooleanKey(&form, QStringLiteral("expanded")));
    EXPECT_EQ(store.getFormIntegerKey(&form, QStringLiteral("column")), 42);
    EXPECT_EQ(store.getFormSettingKey(&form, QStringLiteral("filter")), QStringLiteral("abc"));
    EXPECT_EQ(store.getFormIntegerKeyDef(&form, QStringLiteral("filter"), 5), 5); // text is no integer
    EXPECT_TRUE(store.getFormBooleanKeyDef(&form, QStringLiteral("missing"), true));
    QWidget other; // another class name, another key
    EXPECT_EQ(store.getFormSettingKeyDef(&other, QStringLiteral("filter"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(SettingsTest, FileDialogStateFromAndIntoADialog)
{
    const QString folder = QString::fromStdString(registry.dir().file("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/contacts.sqb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const QStringList filters{QStringLiteral("All files (*)"), QStringLiteral("SQLite files (*.sqb)")};
    QFileDialog dialog;
    // Qt's own dialog is used so that folder and filter do not depend on the file dialog of the
    // desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[1]);
    // A full path also moves the dialog to the file's folder, and that folder without the file
    // name is what the key holds.
    dialog.selectFile(file.fileName());
    store.setOSDialogKey(QStringLiteral("dlgOpenDB"), &dialog);

    const TOSDialogKey key = store.getOSDialogKey(QStringLiteral("dlgOpenDB"));
    EXPECT_TRUE(key.Valid);
    EXPECT_EQ(key.InitialDir, QDir(folder).absolutePath());
    // The stored index counts from 1, so filters[1] is saved as 2.
    EXPECT_EQ(key.FilterIndex, 2);

    QFileDialog next;
    next.setOption(QFileDialog::DontUseNativeDialog);
    // The key holds an index and no filter text, so the dialog needs its filter list before the
    // state is loaded into it.
    next.setNameFilters(filters);
    EXPECT_TRUE(store.getOSDialogKey(QStringLiteral("dlgOpenDB"), &next));
    EXPECT_EQ(next.directory().absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(next.selectedNameFilter(), filters[1]);
    EXPECT_FALSE(store.getOSDialogKey(QStringLiteral("dlgOther"), &next));
}

} // namespace

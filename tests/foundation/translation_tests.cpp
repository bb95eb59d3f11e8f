// The translation layer: catalogue reading, domains and languages, forms translated and retranslated from
// their original texts, automatic translation of this module's forms, shortcut texts and language detection.
#include "foundation/GetTextEngine.h"
#include "foundation/IniFiles32.h"
#include "foundation/MoCatalog.h"
#include "foundation/ModuleProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/qzvGetText.h"
#include "foundation/qzvGetTextEx.h"
#include "foundation/qzvGetText_p.h"
#include "foundation/qzvShortCutsHack.h"

#include "tests/foundation/storage_support.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Both folders come in as macros from the build. The test catalogues hold the small vocabulary
// used by the forms here, while the shipped ones are needed for the foundation's real messages and
// the key names.
const QString kTestLocale = QStringLiteral(STORAGE_LOCALE_DIR);
const QString kShippedLocale = QStringLiteral(BIN_DIR "/locale");

// Each test starts from the untranslated state and leaves the module's engine as it found it.
class TranslationTest : public testing::Test {
protected:
    void SetUp() override { configure(kTestLocale); }
    void TearDown() override
    {
        // Comes first so that no form is translated on its own while the settings are put back.
        // The profile is not reset here, so a test that changes it has to return to the organizer
        // itself.
        TQZVGetTextInstance::Init(false);
        TGetTextEngine::instance().setLocaleFolder(QString());
        useLanguage(QStringLiteral("en"));
        setTextDomain(QStringLiteral("default"));
    }
    // English serves as the untranslated state, because the texts in the code are themselves the
    // English keys of the catalogues. Calling this again within a test resets the language, so a
    // test has to choose its language afterwards.
    static void configure(const QString& pFolder)
    {
        TGetTextEngine::instance().setLocaleFolder(pFolder);
        setTextDomain(QStringLiteral("vant_org"));
        useLanguage(QStringLiteral("en"));
    }
    // Answers message boxes for the whole test and keeps a copy of each, so that a test can
    // compare caption and text.
    TBoxRecorder boxes;
};

// A small form of this module with one control of each kind the layer translates.
class CustomerForm : public QDialog {
public:
    // The texts set here are the keys under which the catalogues are searched, so changing one
    // means changing the test catalogues and the three tables of expected texts as well.
    CustomerForm()
    {
        setWindowTitle("Customer");
        auto* layout = new QVBoxLayout(this);
        name = new QLabel("Name", this);
        save = new QPushButton("&Save", this);
        save->setToolTip("Save the customer");
        search = new QLineEdit(this);
        search->setPlaceholderText("Search");
        search->setText("Error"); // typed by the user: data, not a text of the form
        kind = new QComboBox(this);
        // The empty entry has to stay empty. In gettext catalogues the empty key belongs to the
        // header, so looking it up unguarded would put the header text into the list.
        kind->addItems({"Private", "", "Business"});
        // A selection other than the first, so that a test can notice if replacing the entries
        // resets it.
        kind->setCurrentIndex(2);
        menu = new QMenu("File", this);
        open = menu->addAction("&Open");
        open->setStatusTip("Opens a customer");
        // In Qt a doubled ampersand shows as a plain one and a single one marks the mnemonic; both
        // have to survive translation.
        close = menu->addAction("Save && Close");
        tree = new QTreeWidget(this);
        auto* top = new QTreeWidgetItem(tree, QStringList{"Addresses"});
        new QTreeWidgetItem(top, QStringList{"Main address"});
        tabs = new QTabWidget(this);
        tabs->addTab(new QWidget(tabs), "General");
        for (QWidget* w : std::initializer_list<QWidget*>{name, save, search, kind, tree, tabs})
            layout->addWidget(w);
    }
    QLabel* name;
    QPushButton* save;
    QLineEdit* search;
    QComboBox* kind;
    QMenu* menu;
    QAction* open;
    QAction* close;
    QTreeWidget* tree;
    QTabWidget* tabs;
};

// The tables of expected texts fill this struct by position, so a new field has to be added at the
// same place in textsOf, in each table and in expectTexts.
struct FormTexts {
    QString title, name, save, tip, placeholder, search, item0, item2, menu, open, openTip, close, tree, child, tab;
};

// Reads the current texts in the order of the struct. The empty entry of the combo box at index 1
// is left out and checked separately.
FormTexts textsOf(const CustomerForm& f)
{
    QTreeWidgetItem* top = f.tree->topLevelItem(0);
    return {f.windowTitle(),    f.name->text(),           f.save->text(),         f.save->toolTip(),
            f.search->placeholderText(), f.search->text(), f.kind->itemText(0),   f.kind->itemText(2),
            f.menu->title(),    f.open->text(),           f.open->statusTip(),    f.close->text(),
            top->text(0),       top->child(0)->text(0),   f.tabs->tabText(0)};
}

// Compares field by field, so that a failure names the text that is wrong.
void expectTexts(const CustomerForm& f, const FormTexts& e)
{
    const FormTexts a = textsOf(f);
    EXPECT_EQ(a.title, e.title);
    EXPECT_EQ(a.name, e.name);
    EXPECT_EQ(a.save, e.save);
    EXPECT_EQ(a.tip, e.tip);
    EXPECT_EQ(a.placeholder, e.placeholder);
    EXPECT_EQ(a.search, e.search);
    EXPECT_EQ(a.item0, e.item0);
    EXPECT_EQ(a.item2, e.item2);
    EXPECT_EQ(a.menu, e.menu);
    EXPECT_EQ(a.open, e.open);
    EXPECT_EQ(a.openTip, e.openTip);
    EXPECT_EQ(a.close, e.close);
    EXPECT_EQ(a.tree, e.tree);
    EXPECT_EQ(a.child, e.child);
    EXPECT_EQ(a.tab, e.tab);
}

// The search field reads "Error" in all three tables because it holds the user's input, which
// translation must not touch.
const FormTexts kEnglish = {"Customer", "Name",     "&Save",         "Save the customer", "Search",
                            "Error",    "Private",  "Business",      "File",              "&Open",
                            "Opens a customer", "Save && Close", "Addresses", "Main address", "General"};
const FormTexts kGerman = {"Kunde",   "Name",        "&Speichern", "Kunden speichern",     "Suchen",
                           "Error",   "Privat",      "Geschäftlich", "Datei",              "Ö&ffnen",
                           "Öffnet einen Kunden", "Speichern && Schließen", "Adressen", "Hauptadresse", "Allgemein"};
const FormTexts kFrench = {"Client", "Nom",       "&Enregistrer", "Enregistrer le client", "Rechercher",
                           "Error",  "Privé",     "Professionnel", "Fichier",              "&Ouvrir",
                           "Ouvre un client", "Enregistrer && fermer", "Adresses", "Adresse principale", "Général"};

// Q_OBJECT gives the class its own name in Qt's meta-object system; without it the class would
// report itself as QLabel, and a rule for "FrozenLabel" could not be told apart from one for plain
// labels. The tool tip shows whether other properties are ignored along with the text.
class FrozenLabel : public QLabel {
    Q_OBJECT
public:
    explicit FrozenLabel(QWidget* pParent) : QLabel("Customer", pParent) { setToolTip("Search"); }
};

// Has two translatable properties, so that ignoring the tool tip can be told from ignoring the
// whole object.
class QuietButton : public QPushButton {
    Q_OBJECT
public:
    explicit QuietButton(QWidget* pParent) : QPushButton("Customer", pParent) { setToolTip("Search"); }
};

// Gets a handler of its own in the test, which counts the calls instead of translating.
class CountedLabel : public QLabel {
    Q_OBJECT
public:
    explicit CountedLabel(QWidget* pParent) : QLabel("Customer", pParent) {}
};

// A frame of this module.
class AddressFrame : public QWidget {
public:
    explicit AddressFrame(QWidget* pParent = nullptr) : QWidget(pParent)
    {
        label = new QLabel("Phone", this);
    }
    QLabel* label;
};

} // namespace

TEST_F(TranslationTest, CataloguesAreReadAndCheckedLikeOutsideInput)
{
    TMoCatalog little, big;
    ASSERT_TRUE(little.loadFromFile(kTestLocale + "/de/LC_MESSAGES/vant_org.mo"));
    // The same number of entries in the opposite byte order, which the reader has to recognise
    // from the magic number at the start.
    ASSERT_TRUE(big.loadFromFile(kTestLocale + "/de/LC_MESSAGES/storage_bigendian.mo"));
    EXPECT_EQ(little.count(), big.count());
    QString text;
    ASSERT_TRUE(big.lookup("Business", text));
    EXPECT_EQ(text, QString("Geschäftlich"));
    EXPECT_FALSE(little.lookup("not in the catalogue", text));

    const QByteArray good = readFileBytes(kTestLocale + "/de/LC_MESSAGES/vant_org.mo");
    // Returns a copy of the valid file with one 32-bit word replaced, so that each case breaks a
    // single field. The offsets are those of the gettext header: magic at 0, revision at 4, number
    // of strings at 8, and the position of the table of originals at 12. The copy shares its bytes
    // with the valid file until data() detaches it, so the original stays intact.
    auto withWord = [&](int pAt, quint32 pValue) {
        QByteArray b = good;
        memcpy(b.data() + pAt, &pValue, 4);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray data;
    };
    // The major revision is the upper half of its word, so 0x00020000 means 2. The header has 28
    // bytes, so 20 are too few. A count of 0xFFFFFFFF at 8 bytes per table entry exceeds 32 bits,
    // so a bounds check calculated in 32 bits would wrap round and could let it pass.
    for (const Case& c : std::vector<Case>{{"empty", QByteArray()},
                                           {"header only in part", good.left(20)},
                                           {"wrong magic", withWord(0, 0x12345678)},
                                           {"unknown major revision", withWord(4, 0x00020000)},
                                           {"table beyond the file", withWord(12, 0x7FFFFFF0)},
                                           {"string beyond the file", withWord(good.size() > 40 ? 32 : 0, 0x7FFFFFF0)},
                                           {"huge count", withWord(8, 0xFFFFFFFF)}}) {
        SCOPED_TRACE(c.name);
        TMoCatalog catalogue;
        EXPECT_FALSE(catalogue.loadFromData(c.data));
        // A failed load has to leave the catalogue empty, not partly filled.
        EXPECT_EQ(catalogue.count(), 0);
    }
}

TEST_F(TranslationTest, LanguagesDomainsAndFallbacks)
{
    EXPECT_EQ(translateText("Customer"), QString("Customer"));
    useLanguage("de_DE.UTF-8"); // finds the "de" catalogue
    EXPECT_EQ(translateText("Customer"), QString("Kunde"));
    EXPECT_EQ(translateText(""), QString());
    EXPECT_EQ(translateText("unknown text"), QString("unknown text"));
    // Looks in the named domain without making it the default one. A domain without a catalogue
    // gives the text back unchanged.
    EXPECT_EQ(translateTextInDomain("storage_extra", "Extra"), QString("Zusatz"));
    EXPECT_EQ(translateTextInDomain("no_such_domain", "Customer"), QString("Customer"));
    // The region may follow a hyphen as well as an underscore; both lead to the catalogue of the
    // bare language.
    useLanguage("fr-FR");
    EXPECT_EQ(translateText("Customer"), QString("Client"));
    // A language without a catalogue gives the original text, not the one of the language used
    // before.
    useLanguage("xx");
    EXPECT_EQ(translateText("Customer"), QString("Customer"));
}

TEST_F(TranslationTest, AddedDomainsServeFormsOnlyInTheOrganizersCopy)
{
    useLanguage("de");
    // Builds a new label for each call, so that neither a marker nor remembered originals from an
    // earlier translation can affect the result.
    auto formText = [] {
        QLabel label("Extra");
        translateFormOrFrame(&label);
        return label.text();
    };
    EXPECT_EQ(translateResourceString("Library word"), QString("Library word"));

    setModuleProfile(TModuleProfile::contactManager());
    // In this profile an added domain answers resource strings, but forms still do not use it.
    addTextDomain("storage_extra");
    EXPECT_EQ(translateResourceString("Library word"), QString("Bibliothekswort"));
    EXPECT_EQ(formText(), QString("Extra"));

    setModuleProfile(TModuleProfile::organizer());
    addTextDomain("storage_extra");
    EXPECT_EQ(formText(), QString("Zusatz"));
    // Only the default domain answers plain lookups.
    EXPECT_EQ(translateText("Extra"), QString("Extra"));
}

TEST_F(TranslationTest, FormIsTranslatedAndRetranslatedFromItsOriginals)
{
    CustomerForm form;
    // Replacing the entries of a combo box must not look like a choice by the user, so the spy has
    // to count no change of the index by the end of the test.
    QSignalSpy selection(form.kind, &QComboBox::currentIndexChanged);
    expectTexts(form, kEnglish);
    EXPECT_FALSE(hasTranslationMarker(&form));

    TQZVGetTextInstance::TranslateForm(&form, "de");
    expectTexts(form, kGerman);
    EXPECT_TRUE(hasTranslationMarker(&form));
    EXPECT_EQ(form.kind->currentIndex(), 2);
    EXPECT_EQ(form.kind->itemText(1), QString());

    // Going straight from German to French only works from remembered originals: the catalogues
    // are keyed by the English texts, and "Kunde" would not be found in the French one.
    TQZVGetTextInstance::TranslateForm(&form, "fr");
    expectTexts(form, kFrench);

    // A text the program set after the translation becomes the new original.
    form.name->setText("Phone");
    // At this point the entry shows "Privé". The new text differs from what the last translation
    // wrote, so it replaces the remembered "Private", and German then gives "Geschäftlich".
    form.kind->setItemText(0, "Business");
    TQZVGetTextInstance::TranslateForm(&form, "de");
    EXPECT_EQ(form.name->text(), QString("Telefon"));
    EXPECT_EQ(form.kind->itemText(0), QString("Geschäftlich"));

    // Returning to English restores the originals. The name and the first entry now have other
    // originals, so the whole table of English texts would no longer match.
    TQZVGetTextInstance::TranslateForm(&form, "en");
    EXPECT_EQ(form.windowTitle(), QString("Customer"));
    EXPECT_EQ(form.close->text(), QString("Save && Close"));
    EXPECT_EQ(selection.count(), 0);
    // One marker, however often the form was translated.
    EXPECT_EQ(form.findChildren<TGnuGettextComponentMarker*>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(TranslationTest, IgnoredClassesPropertiesAndHandlers)
{
    useLanguage("de");
    QWidget form;
    auto* frozen = new FrozenLabel(&form);
    auto* inner = new QLabel("Phone", frozen); // children of an ignored object are still translated
    auto* quiet = new QuietButton(&form);
    auto* counted = new CountedLabel(&form);
    // Rules go by class name and have to be in place before the form is translated.
    ignoreClass("FrozenLabel");
    ignoreClassProperty("QuietButton", "toolTip");
    int handled = 0;
    // The handler refers to a local variable of this test, so it must not stay registered after
    // the test ends.
    registerClassHandler("CountedLabel", [&handled](QObject*) { ++handled; });
    translateFormOrFrame(&form);
    EXPECT_EQ(frozen->text(), QString("Customer"));
    EXPECT_EQ(frozen->toolTip(), QString("Search"));
    EXPECT_EQ(inner->text(), QString("Telefon"));
    EXPECT_EQ(quiet->text(), QString("Kunde"));
    EXPECT_EQ(quiet->toolTip(), QString("Search"));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(counted->text(), QString("Customer")) << "a handler replaces the property walk";
    // The engine outlives the test, so the handler is replaced by one that does the ordinary
    // property walk and no longer refers to the local counter.
    registerClassHandler("CountedLabel", [](QObject* p) { TGetTextEngine::instance().translateProperties(p); });
}

TEST_F(TranslationTest, AutomaticTranslationOfThisModulesFormsAndFrames)
{
    useLanguage("de");
    TQZVGetTextInstance::Init(true);
    TQZVGetTextInstance::Init(true); // installed once
    EXPECT_TRUE(TQZVGetTextInstance::AutoTranslateForms());

    // The second round repeats the check with a new form that can lie at the same address as the
    // destroyed one, so state remembered by address alone would show up here.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CustomerForm form;
        // Makes Qt send the polish event without showing the form; automatic translation takes
        // place by then.
        form.ensurePolished();
        EXPECT_EQ(form.windowTitle(), QString("Kunde"));
        EXPECT_EQ(form.findChildren<TGnuGettextComponentMarker*>(Qt::FindDirectChildrenOnly).size(), 1);
        // Translated once: a later polish leaves a text the program set alone.
        form.name->setText("Phone");
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.name->text(), QString("Phone"));
    }

    // A frame inside one of our forms goes with the form; one inside a window of someone else on its own.
    CustomerForm host;
    // Added before the host is polished, so it is translated as part of the form. The marker
    // therefore belongs on the form and not on the frame.
    auto* inner = new AddressFrame(&host);
    host.ensurePolished();
    EXPECT_EQ(inner->label->text(), QString("Telefon"));
    EXPECT_FALSE(hasTranslationMarker(inner));
    QWidget foreignWindow;
    auto* outer = new AddressFrame(&foreignWindow);
    foreignWindow.ensurePolished();
    EXPECT_EQ(outer->label->text(), QString("Telefon"));
    EXPECT_TRUE(hasTranslationMarker(outer));
    // Only the frame is ours. The window around it is a plain QWidget and must stay unmarked.
    EXPECT_FALSE(hasTranslationMarker(&foreignWindow));

    // Forms of Qt's own classes are not ours.
    QDialog plain;
    // CustomerForm has no Q_OBJECT and so reports QDialog as its class name, just like this
    // dialog. Telling the two apart therefore cannot rest on the meta-object's name.
    plain.setWindowTitle("Customer");
    plain.ensurePolished();
    EXPECT_EQ(plain.windowTitle(), QString("Customer"));

    // Affects forms polished from now on; the ones translated above are not checked again.
    TQZVGetTextInstance::Init(false);
    EXPECT_FALSE(TQZVGetTextInstance::AutoTranslateForms());
    CustomerForm later;
    later.ensurePolished();
    EXPECT_EQ(later.windowTitle(), QString("Customer"));
}

TEST_F(TranslationTest, RetranslateAllReachesVisibleFormsOnly)
{
    // Automatic translation is off here, so neither form changes until RetranslateAll is called.
    CustomerForm shown, hidden;
    shown.show();
    TQZVGetTextInstance::RetranslateAll("fr");
    EXPECT_EQ(shown.windowTitle(), QString("Client"));
    EXPECT_EQ(hidden.windowTitle(), QString("Customer"));
    // A second language shows that this path works from the originals too, as translating a single
    // form does.
    TQZVGetTextInstance::RetranslateAll("de");
    EXPECT_EQ(shown.windowTitle(), QString("Kunde"));
    EXPECT_EQ(shown.save->text(), QString("&Speichern"));
}

TEST_F(TranslationTest, ShippedCatalogueTranslatesTheFoundationsMessages)
{
    // The fixture has already chosen the test catalogues. This call sets the language back to
    // English, so German has to be selected after it.
    configure(kShippedLocale);
    addTextDomain("vcl");
    useLanguage("de");
    EXPECT_EQ(translateText("CRC error reading inifile!"), QString("CRC-Fehler beim Lesen der INI-Datei!"));

    testenv::TempDir dir;
    const QString name = qpath(dir.file("broken.ini"));
    // The length of 8 is given because the bytes contain zeros; without it QByteArray would stop
    // at the first one and keep only two bytes.
    writeFileBytes(name, QByteArray("\x01\xF0\x00\x00\x14\x00\x00\x00", 8) + QByteArray(30, 'x'));
    {
        // The block ends the life of the returned object before the boxes are examined.
        auto ini = TIniFile32::CreateCached(name, false, false);
    }
    // An assertion, because the lines below read the first box and would go past the end of an
    // empty list.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text, QString("CRC-Fehler beim Lesen der INI-Datei!"));
    EXPECT_TRUE(boxes.boxes[0].Caption.endsWith(" - Fehler")) << boxes.boxes[0].Caption.toStdString();
}

TEST_F(TranslationTest, ShortcutTextsBothWays)
{
    configure(kShippedLocale);
    struct Case {
        // The low byte is the virtual-key code and the modifier flags are added above it.
        TShortCut shortcut;
        const char* english;
        const char* german;
    };
    // Function keys count up from F1 at 112, so 116 is F5 and 135 is F24. The modifiers are
    // written in the fixed order Shift, Ctrl, Alt. A modifier key can also be the key itself: code
    // 17 with the Ctrl flag gives "Ctrl+Ctrl".
    const std::vector<Case> cases = {
        {TShortCut(scCtrl | 'S'), "Ctrl+S", "Strg+S"},
        {TShortCut(scShift | scCtrl | scAlt | 116), "Shift+Ctrl+Alt+F5", "Umsch+Strg+Alt+F5"},
        {13, "Enter", "Eingabe"},
        {TShortCut(scShift | 46), "Shift+Del", "Umsch+Entf"},
        {TShortCut(scAlt | 8), "Alt+BkSp", "Alt+Rück"},
        {33, "PgUp", "Bild auf"},
        {135, "F24", "F24"},
        {TShortCut(scCtrl | 17), "Ctrl+Ctrl", "Strg+Strg"},
        {TShortCut(scCtrl | 0x6A), "Ctrl+Num *", "Strg+Num *"},
    };
    // Each case has to survive the round trip in both languages, and reading also has to accept
    // lower case.
    for (const char* language : {"en", "de"}) {
        useLanguage(language);
        const bool german = QByteArray(language) == "de";
        for (const Case& c : cases) {
            const QString text = QString::fromUtf8(german ? c.german : c.english);
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(shortCutToTextTr(c.shortcut), text);
            EXPECT_EQ(textToShortCutTr(text), c.shortcut);
            EXPECT_EQ(textToShortCutTr(text.toLower()), c.shortcut);
        }
    }
    useLanguage("de");
    // A leading caret is a short way of writing Ctrl and may be combined with further modifiers by
    // name.
    EXPECT_EQ(textToShortCutTr("^S"), TShortCut(scCtrl | 'S'));
    EXPECT_EQ(textToShortCutTr("^Umsch+A"), TShortCut(scCtrl | scShift | 'A'));
    // The numeric pad's digits read back as the digit keys, the first key of that name.
    EXPECT_EQ(shortCutToTextTr(96 + 7), QString("7"));
    // 96 + 7 is the 7 of the numeric pad and '7' the digit key. Both have the name "7", so this is
    // a case where writing and reading back does not return the same shortcut.
    EXPECT_EQ(textToShortCutTr("7"), TShortCut('7'));
    // A key without a name gives an empty text, not the modifier on its own.
    EXPECT_EQ(shortCutToTextTr(TShortCut(scCtrl | 0xFF)), QString());
    // 0 means that no shortcut was recognised. "Ctrl+S" is among these because in German only the
    // translated prefix "Strg+" counts.
    for (const char* none : {"", "Strg+", "Strg+Nothing", "Ctrl+S"})
        EXPECT_EQ(textToShortCutTr(none), 0) << none;
    // The argument is not a virtual-key code: Ctrl is 17 in the table above, yet 16 names it here.
    // A number without a name, such as 18, gives an empty text.
    EXPECT_EQ(translatedKeyName(16), QString("Strg+"));
    EXPECT_EQ(translatedKeyName(18), QString());

    QString text = "Strg+X";
    // Ignores case and removes the prefix from the variable itself; the return value tells whether
    // it was there.
    EXPECT_TRUE(stripTextPrefix(text, "STRG+"));
    EXPECT_EQ(text, QString("X"));
    EXPECT_FALSE(stripTextPrefix(text, "Alt+"));
}

TEST_F(TranslationTest, ModuleStartUpByProfile)
{
    testenv::ScopedRegistry registry;
    {
        // The block destroys the registry object, and with it closes the key, before the start-up
        // code reads the language.
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.openKey("Software\\Corvath\\VANT-RS\\Settings", true));
        reg.writeString("Language", "fr");
    }
    // In the organizer profile the start-up sets the domain, takes the language from the registry
    // and switches automatic translation on, which the fixture switches off again.
    initModuleTranslation();
    EXPECT_EQ(TGetTextEngine::instance().defaultDomain(), QString("vant_org"));
    EXPECT_EQ(TGetTextEngine::instance().language(), QString("fr"));
    EXPECT_TRUE(TQZVGetTextInstance::AutoTranslateForms());
    EXPECT_EQ(translateText("Customer"), QString("Client"));

    setModuleProfile(TModuleProfile::contactManager());
    // Differs from the "fr" still stored in the registry, so the last expectation can show that
    // this profile's start-up leaves the language alone.
    useLanguage("de");
    initModuleTranslation();
    // Set back before the results are examined, because the fixture's TearDown does not restore
    // the profile.
    setModuleProfile(TModuleProfile::organizer());
    EXPECT_EQ(TGetTextEngine::instance().defaultDomain(), QString("rolvane"));
    EXPECT_EQ(TGetTextEngine::instance().language(), QString("de")) << "the caller sets the contact manager's";
}

// A plain test without the fixture, since detection only reads files and the registry and does not
// involve the translation engine.
TEST(LanguageDetection, FindsTheInstallationsLanguage)
{
    testenv::ScopedRegistry registry;
    testenv::TempDir dir;
    const QString root = qpath(dir.path().string());
    // Writes a file below the temporary folder and first creates the folders in its path, as
    // opening a file does not create them.
    auto put = [&](const QString& pPath, const QByteArray& pText) {
        QDir().mkpath(QFileInfo(root + pPath).absolutePath());
        writeFileBytes(root + pPath, pText);
    };
    // The key counts only before the first section: the second one, under [other], would name a
    // locale "x" that has no file. The value leads to de_DE.loc, whose first language, "de", is
    // the answer.
    put("/inst/etc/startup/default.cfg", "app.framework.locale=de_DE\r\n[other]\r\napp.framework.locale=x\r\n");
    put("/inst/etc/locale/de_DE.loc", "<locale><languages>de;en</languages></locale>");
    put("/inst/etc/locale/default.loc", "<locale><languages>fr</languages></locale>");
    // The root element has another name here, and the languages are still found.
    put("/binaries/etc/locale/default.loc", "<x><languages>it</languages></x>");
    put("/empty/etc/locale/default.loc", "<x><languages></languages></x>");

    // A last folder named "bin" is removed to reach the installation, whatever its case and with
    // or without a closing slash; a path that is already the installation works as well.
    EXPECT_EQ(getUILanguageIn(root + "/inst/bin"), QString("de"));
    EXPECT_EQ(getUILanguageIn(root + "/inst/Bin/"), QString("de"));
    EXPECT_EQ(getUILanguageIn(root + "/inst/"), QString("de"));
    // A folder that merely contains "bin" is the installation itself.
    EXPECT_EQ(getUILanguageIn(root + "/binaries"), QString("it"));
    // An empty list, or no locale file, falls through to the registry.
    EXPECT_EQ(getUILanguageIn(root + "/empty"), QString());
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.openKey("Software\\Corvath\\VANT-RS\\Settings", true));
        reg.writeString("Language", "nl");
    }
    EXPECT_EQ(getUILanguageIn(root + "/empty"), QString("nl"));
    EXPECT_EQ(getUILanguageIn(root + "/nothing/bin"), QString("nl"));
    // The default configuration names "default": its locale file answers.
    QFile::remove(root + "/inst/etc/startup/default.cfg");
    EXPECT_EQ(getUILanguageIn(root + "/inst/bin"), QString("fr"));

    // The result ends with a slash, so a file name can be appended directly.
    EXPECT_EQ(hostExecutableFolder(), QString(TEST_BIN_DIR "/"));
}

#include "translation_tests.moc"

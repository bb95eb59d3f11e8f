// The e-mail sender: the "mailto:" address it builds, and both ways out through the real xdg-utils, whose mail and
// browser programs are a recording script.
#include "foundation/ModuleProfile.h"
#include "foundation/sendmail.h"
#include "platform/shell/mapi.h"
#include "tests/support/MailRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Checks how a mail leaves the program, either handed over to the mail program with its
// attachments or opened as a "mailto:" address. The address is first compared as plain text. The
// other tests make a recorder first, send, and then read the addresses its script was called with,
// in order. The sender tries the hand-over first and falls back to the address if that fails; its
// state tells which way was taken: -1 before sending, 0 after a hand-over, 2 after the fallback.
// The last test changes the module profile, which is shared by the whole process.
TEST(SendMail, MailtoAddress)
{
    struct Case {
        const char* name;
        QString to, cc, bcc, subject, body;
        QString expected;
    };
    // Empty cc and bcc fields are left out, but "Body=" stays even when there is no body. The "@"
    // stays as it is in the addresses and becomes %40 in the body, so text can't be taken for a
    // field.
    const Case cases[] = {
        {"line break pair", u"a@b.example"_s, {}, {}, u"Hi"_s, u"Line1\r\nLine2"_s,
         u"mailto:a@b.example?subject=Hi&Body=Line1%0D%0ALine2"_s},
        {"ends with a line break", u"a@b.example"_s, {}, {}, u"Hi"_s, u"Line1\r\n"_s,
         u"mailto:a@b.example?subject=Hi&Body=Line1%0D%0A"_s},
        {"one character", u"a@b.example"_s, {}, {}, u"Hi"_s, u"x"_s, u"mailto:a@b.example?subject=Hi&Body=x"_s},
        {"empty body", u"a@b.example"_s, {}, {}, u"Hi"_s, {}, u"mailto:a@b.example?subject=Hi&Body="_s},
        {"copies follow the subject", u"a@b.example"_s, u"c@d.example"_s, u"e@f.example,g@h.example"_s, u"Hi"_s,
         u"x"_s, u"mailto:a@b.example?subject=Hi&cc=c@d.example&bcc=e@f.example,g@h.example&Body=x"_s},
        // Reserved characters cannot cut the mail or add fields.
        {"reserved characters", u"a@b.example"_s, {}, {}, u"Q&A #1? 100%"_s, u"see &bcc=x@y.example"_s,
         u"mailto:a@b.example?subject=Q%26A%20%231%3F%20100%25&Body=see%20%26bcc%3Dx%40y.example"_s},
        {"not ASCII", u"a@b.example"_s, {}, {}, u"Grüße"_s, u"€"_s,
         u"mailto:a@b.example?subject=Gr%C3%BC%C3%9Fe&Body=%E2%82%AC"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSendMailIO::mailtoAddress(c.to, c.cc, c.bcc, c.subject, c.body), c.expected) << c.name;
}

TEST(SendMail, ShellOpensTheAddressThroughTheDesktop)
{
    testenv::MailRecorder recorder;
    // The result follows the ShellExecute convention, where values above 32 mean success.
    EXPECT_GT(TSendMailIO::SendEMailViaShellAPI(u"a@b.example"_s, {}, {}, u"x&y"_s, u"1\r\n2"_s), 32);
    EXPECT_EQ(recorder.urls(), QStringList{u"mailto:a@b.example?subject=x%26y&Body=1%0D%0A2"_s});
}

TEST(SendMail, HandOverCarriesRecipientSubjectBodyAndAttachments)
{
    testenv::MailRecorder recorder;
    const std::string first = recorder.dir().file("a.txt");
    const std::string second = recorder.dir().file("b.txt");
    // The files have to exist, because a hand-over with a missing attachment is refused.
    for (const std::string& path : {first, second}) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString a = QString::fromStdString(first), b = QString::fromStdString(second);

    TSendMailIO mail;
    EXPECT_EQ(mail.State(), -1);
    // The body comes first and the subject after the address fields. Attachments are one string
    // with a path per line, separated by CR LF or LF. The cc address does not appear in the
    // hand-over expected below.
    mail.sendMail(u"Hello & bye"_s, u"a@b.example"_s, u"c@d.example"_s, {}, u"Report"_s, a + u"\r\n"_s + b);
    EXPECT_EQ(mail.State(), 0);
    // An empty line ends the attachments.
    mail.sendMail(u"x"_s, u"a@b.example"_s, {}, {}, u"Report"_s, a + u"\n\n"_s + b);
    const QStringList urls = recorder.urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0], u"mailto:?to=a@b.example&subject=Report&body=Hello%20%26%20bye&attach="_s + a +
                           u"&attach="_s + b);
    EXPECT_EQ(urls[1], u"mailto:?to=a@b.example&subject=Report&body=x&attach="_s + a);
    mail.reset();
    EXPECT_EQ(mail.State(), -1);
}

TEST(SendMail, WholeMessageKeepsTheRecipientOrderAndEveryValueWhole)
{
    testenv::MailRecorder recorder;
    TMailMessage message;
    // Bcc stands before cc here and has to stay there, and the same address in both fields is kept
    // twice. Sorting or removing duplicates would fail the test.
    message.Recipients = {{MAPI_ORIG, u"me@x.example"_s},
                          {MAPI_TO, u"a@b.example"_s},
                          {MAPI_BCC, u"me@x.example"_s},
                          {MAPI_CC, u"me@x.example"_s},
                          {MAPI_TO, {}}};
    // A value that looks like an option stays the value of its own option.
    message.Subject = u"--attach=/etc/hostname & more"_s;
    EXPECT_EQ(TSendMailIO::SendMessageViaMAPI(nullptr, message, true), 0u);
    // The originator is not handed over (the mail program sends from its own account); the empty recipient is left
    // out.
    const QString expected =
        u"mailto:?to=a@b.example&bcc=me@x.example&cc=me@x.example&subject=--attach%3D/etc/hostname%20%26%20more"_s;
    EXPECT_EQ(recorder.urls().join(u'\n').toStdString(), expected.toStdString());
}

TEST(SendMail, MissingAttachmentAndMissingMailProgram)
{
    testenv::MailRecorder recorder;
    // A path that does not exist is answered with 11, a different value from the 1 for a missing
    // mail system below.
    EXPECT_EQ(TSendMailIO::SendEMailViaMAPI(nullptr, {u"to=a@b.example"_s, u"attachment0=/nonexistent/file"_s}), 11u);

    // Without xdg-email the hand-over answers 1 (no mail system) and sendMail falls back to the address.
    TSendMailIO mail;
    // The search path now holds only the recorder's directory, so the xdg-utils programs are not
    // found there.
    testenv::ScopedEnv path("PATH", recorder.dir().path().string());
    EXPECT_EQ(TSendMailIO::SendEMailViaMAPI(nullptr, {u"to=a@b.example"_s}), 1u);
    mail.sendMail(u"x"_s, u"a@b.example"_s, {}, {}, u"s"_s, {});
    // State 2 says that the address was tried, not that a program opened it: the recorder has seen
    // nothing.
    EXPECT_EQ(mail.State(), 2);
    EXPECT_TRUE(recorder.urls().isEmpty()); // nothing could be opened either
}

TEST(SendMail, FailingMailProgramFallsBackToTheAddress)
{
    // The argument makes the recording script fail after it has noted its address, so both
    // attempts can be seen in the list.
    testenv::MailRecorder recorder(1);
    TSendMailIO mail;
    mail.sendMail(u"body"_s, u"a@b.example"_s, u"c@d.example"_s, u"e@f.example"_s, u"s"_s, {});
    EXPECT_EQ(mail.State(), 2);
    // The failing mail program got the hand-over, then the browser the address with the copies.
    EXPECT_EQ(recorder.urls(), (QStringList{u"mailto:?to=a@b.example&subject=s&body=body"_s,
                                            u"mailto:a@b.example?subject=s&cc=c@d.example&bcc=e@f.example&Body=body"_s}));
}

TEST(SendMail, ContactManagerHasTheAddressSenderAlone)
{
    // The profile is global, so it is saved here and put back at the end. Otherwise later tests in
    // the same process would run as the contact manager.
    const TModuleProfile saved = moduleProfile();
    setModuleProfile(TModuleProfile::contactManager());
    testenv::MailRecorder recorder;
    TSendMailIO mail;
    // In this profile the hand-over functions throw a logic error instead of returning a status,
    // and sendMail does not fall back to the address.
    EXPECT_THROW(mail.sendMail(u"x"_s, u"a@b.example"_s, {}, {}, u"s"_s, {}), std::logic_error);
    EXPECT_THROW(TSendMailIO::SendEMailViaMAPI(nullptr, {}), std::logic_error);
    EXPECT_THROW(TSendMailIO::SendMessageViaMAPI(nullptr, {}, false), std::logic_error);
    EXPECT_GT(TSendMailIO::SendEMailViaShellAPI(u"a@b.example"_s, {}, {}, u"s"_s, u"x"_s), 32);
    // One address in total: the three calls that threw had not opened anything before.
    EXPECT_EQ(recorder.urls().size(), 1);
    setModuleProfile(saved);
}

} // namespace

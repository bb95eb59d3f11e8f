#pragma once
// IniFiles32: TIniFile32, the INI-file class of the foundation, and TCustomIniFile, the abstract INI interface
// whose typed readers and writers (integers with "$" hex, Booleans, floats, dates) work through the string
// operations. TIniFile32 keeps the file's lines in memory, can serve values from a hash ("cached" mode), can
// compare key names without regard to case and reads and writes, besides plain text, a binary form of its own:
// the text packed (pak) behind a checksummed header with magic 0xF001. Lines beginning with "@" may hold entries
// in an encoded form, decoded on request at load.
// Used by the Organizer's globals ("plugin.ini", "organizer.ini"), the contact manager's "rolvane.ini" and the
// language detection of the translation layer. Depends on QtCore, pak, crc32, cClasses, fParse and, for its
// two messages, the message-box and translation layers; no Qt Widgets. A file that exists but cannot be opened
// raises EFOpenError (fFileUtils).
//
// Saving writes a temporary file and renames it into place; a failed save is reported as an error box and leaves
// Modified set. A binary file that failed its check is copied to "<name>.bak" before it is overwritten.

#include "foundation/cClasses.h"
#include "foundation/fFileUtils.h" // EFOpenError

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

enum class TTextEncoding; // IniText_p.h

class TCustomIniFile {
public:
    virtual ~TCustomIniFile() = default;

    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) = 0;
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value) = 0;
    virtual void ReadSection(const QString& Section, QStringList& Strings) = 0;
    virtual void ReadSections(QStringList& Strings) = 0;
    virtual void ReadSectionValues(const QString& Section, QStringList& Strings) = 0;
    virtual void EraseSection(const QString& Section) = 0;
    virtual void DeleteKey(const QString& Section, const QString& Ident) = 0;
    virtual void UpdateFile() = 0;

    // Decimal, or hexadecimal after "$" or "0x"; Default when the value is missing or no 32-bit integer.
    int ReadInteger(const QString& Section, const QString& Ident, int Default);
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    // An integer value other than 0 is True (as the class library reads it); written as "1" or "0".
    bool ReadBool(const QString& Section, const QString& Ident, bool Default);
    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    // Written with "." whatever the locale, shortest text that reads back exactly; read tolerantly (the module's
    // settings, then "."). Default when unreadable.
    double ReadFloat(const QString& Section, const QString& Ident, double Default);
    void WriteFloat(const QString& Section, const QString& Ident, double Value);
    // Stored as "dd.mm.yyyy", "hh:nn:ss" and "dd.mm.yyyy hh:nn:ss" whatever the locale; read also in the module's
    // short date format. Default when unreadable.
    QDate ReadDate(const QString& Section, const QString& Ident, const QDate& Default);
    void WriteDate(const QString& Section, const QString& Ident, const QDate& Value);
    QTime ReadTime(const QString& Section, const QString& Ident, const QTime& Default);
    void WriteTime(const QString& Section, const QString& Ident, const QTime& Value);
    QDateTime ReadDateTime(const QString& Section, const QString& Ident, const QDateTime& Default);
    void WriteDateTime(const QString& Section, const QString& Ident, const QDateTime& Value);

    // The section has at least one named entry.
    bool SectionExists(const QString& Section);
    // The section has an entry of that name (compared without regard to case, as the class library does).
    bool ValueExists(const QString& Section, const QString& Ident);
};

class TIniFile32 : public TCustomIniFile {
public:
    // Plain: not cached, no decoding, case-sensitive keys; loads the file when it exists.
    explicit TIniFile32(const QString& FileName);
    // Cached mode; pDecode decodes "@" lines at load; pIgnoreKeyWordCase makes the cache keys case-free.
    static std::unique_ptr<TIniFile32> CreateCached(const QString& FileName, bool pDecode, bool pIgnoreKeyWordCase);
    // Saves first when not cached; never throws.
    ~TIniFile32() override;
    TIniFile32(const TIniFile32&) = delete;
    TIniFile32& operator=(const TIniFile32&) = delete;

    void LoadFromFile(bool pDecode);
    void LoadFromStream(QIODevice& pStrm, bool pDecode);
    // When Modified and a file name is set: writes the binary form when Binary, else the text form.
    void SaveToFile();
    // Set Binary and save under pFileName (empty: the own file name); the own file name stays.
    void SaveBinary(const QString& pFileName = QString());
    void SaveASCII(const QString& pFileName = QString());
    // Writes the text form to the own file name, whatever Binary and Modified say.
    void UpdateFile() override;
    void Clear();

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    // Appends a raw line; saves when not cached.
    void WriteLine(const QString& Line);
    void ReadSection(const QString& Section, QStringList& Strings) override;
    void ReadSections(QStringList& Strings) override;
    void ReadSectionValues(const QString& Section, QStringList& Strings) override;
    void WriteSectionValues(const QString& Section, const QStringList& Strings);
    void DeleteKey(const QString& Section, const QString& Ident) override;
    void EraseSection(const QString& Section) override;
    // Index of the section's header line, or -1.
    int getSectionIndex(const QString& Section);

    bool EnhStrgs() const { return FEnhStrgs; }
    void setEnhStrgs(bool pValue) { FEnhStrgs = pValue; }
    bool Binary() const { return FBinary; }
    void setBinary(bool pValue) { FBinary = pValue; }
    bool Cached() const { return FCached; }
    // Switching off saves first; switching on fills the cache from the lines.
    void setCached(bool pValue);
    const QString& FileName() const { return FFileName; }
    void setFileName(const QString& pValue) { FFileName = pValue; }
    const QStringList& FileBuffer() const { return FFileBuffer; }
    bool Modified() const { return FModified; }
    void setModified(bool pValue) { FModified = pValue; }
    bool IgnoreKeyWordCase() const { return FIgnoreKeyWordCase; }

private:
    TIniFile32(const QString& FileName, bool pCached, bool pDecode, bool pIgnoreKeyWordCase);

    QString hashKey(const QString& pSection, const QString& pIdent) const;
    // The first line of the section's entries and the line after its last one; false when it does not exist.
    // The empty section is the part before the first header.
    bool sectionRange(const QString& pSection, int& pFirst, int& pEnd);
    int nextHeader(int pFrom) const;
    void prepareLines(bool pDecode);
    void rebuildHash();
    void hashLines(int pFirst, int pEnd, const QString& pSection);
    void setLines(const QStringList& pLines);
    void setLine(int pIndex, const QString& pLine);
    void insertLine(int pIndex, const QString& pLine);
    void removeLines(int pIndex, int pCount);
    // Writes the lines to pFileName; a failure is shown as an error box and gives false.
    bool saveLines(const QString& pFileName, bool pBinary);
    QByteArray binaryForm() const;
    void loadBinary(const QByteArray& pAll);
    void eraseSection(const QString& pSection);

    bool FEnhStrgs = false;
    bool FBinary = false;
    bool FCached = false;
    QString FFileName;
    QString FChdSecName;
    int FChdSecIndex = -1;
    QStringList FFileBuffer;
    TStringHash FHash;
    bool FModified = false;
    bool FIgnoreKeyWordCase = false;
    // How the text form was read, so that it is written back the same way.
    TTextEncoding FEncoding;
    // The file on disk failed its check; it is kept as a backup before the first save replaces it.
    bool FDamagedOnDisk = false;
    bool FLoadFailedCheck = false;
};

#pragma once
// The folder an archive is extracted into, written only below itself: names are checked before anything is made
// (no "..", no absolute name or drive, no empty name), every folder on the way is opened without following links
// (a link on disk refuses the item), and files are written under a temporary name in their folder and renamed
// into place, so an existing file is replaced whole or not at all and a link at the final name is replaced, never
// written through. POSIX *at calls on folder descriptors keep each step inside the folder opened before it.

#include <QString>
#include <QStringList>

#include <optional>

class TZipDestination {
public:
    // Creates the folder with its parents when missing. EFCreateError when it cannot be made or opened.
    explicit TZipDestination(const QString& pRoot);
    ~TZipDestination();
    TZipDestination(const TZipDestination&) = delete;
    TZipDestination& operator=(const TZipDestination&) = delete;

    // The folder components of an archive name ("\" counts as a separator, "." parts are dropped), or nullopt
    // with the reason when the name would leave the folder or names nothing.
    static std::optional<QStringList> safeComponents(const QString& pName, QString& pWhy);

    // Creates the folders of pComponents below the root; false with the reason when one is a link or no folder.
    bool makeFolders(const QStringList& pComponents, QString& pWhy);

    // One file being written: created beside its final name, renamed over it by commit, removed otherwise.
    class TPendingFile {
    public:
        ~TPendingFile();
        TPendingFile(TPendingFile&& pOther) noexcept;
        TPendingFile(const TPendingFile&) = delete;
        TPendingFile& operator=(const TPendingFile&) = delete;
        TPendingFile& operator=(TPendingFile&&) = delete;

        bool write(const char* pData, qint64 pLength);
        // Renames into place; false with the reason when that fails (the temporary file is removed).
        bool commit(QString& pWhy);
        // Drops what was written.
        void abandon();

    private:
        friend class TZipDestination;
        TPendingFile(int pFolder, int pFile, QByteArray pTempName, QByteArray pFinalName);
        int FFolder = -1;
        int FFile = -1;
        QByteArray FTempName;
        QByteArray FFinalName;
    };

    // The folders of pComponents minus the last are made; the last names the file. Nullopt with the reason when
    // a folder on the way is a link or no folder, or the temporary file cannot be made.
    std::optional<TPendingFile> createFile(const QStringList& pComponents, QString& pWhy);

private:
    // A descriptor of the folder pComponents[0 .. pCount) below the root, made when missing; -1 with the reason.
    int openChain(const QStringList& pComponents, int pCount, QString& pWhy);

    int FRoot = -1;
};

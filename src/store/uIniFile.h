#pragma once
// The old ".dat" data files: Windows INI files, read the way the Windows
// private-profile functions read them, and cleaned of sections and keys.
//
// - Encoding: UTF-16 after a byte-order mark (either order); otherwise each
//   line on its own: UTF-8 when it is valid UTF-8, else the 8-bit code page
//   the old versions wrote in (the ANSI code page on Windows, Windows-1252
//   elsewhere, whose five undefined bytes are read as Latin-1).
// - Section and key names compare without regard to letter case and
//   surrounding blanks; the first section of a name is the one read.
// - Values are trimmed; one pair of matching surrounding quotes is removed.
// - A missing file, section or key gives the default.
// - Bounds: a file of more than 64 MB or more than two million sections and
//   values is not read (logged once) and never rewritten.
//
// A file is parsed once, only its sections and values kept, until its
// modification time or size changes, so a look-up per library item does not
// read the file again.

#include <QString>
#include <QStringList>

class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    const QString &FileName() const { return m_fileName; }
    bool Exists() const;

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal with an optional sign, or hexadecimal written "$1F" / "0x1F";
    // anything else gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer; non-zero is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    bool ValueExists(const QString &section, const QString &key) const;

    // Section names in file order, as written.
    QStringList Sections() const;

    // Remove every section of that name with its lines / the key from every
    // section of that name.  The removed lines' bytes are cut out; every other
    // byte of the file stays exactly as it was.  True when something was
    // removed and written back.
    bool EraseSection(const QString &section);
    bool DeleteKey(const QString &section, const QString &key);

private:
    QString m_fileName;
};

#pragma once
// The old ".dat" data files: Windows INI files, read the way the Windows
// private-profile functions read them, and cleaned of sections and keys.
//
// - Encoding: UTF-16 with a byte-order mark (either order), UTF-8 with a
//   mark, otherwise the system's 8-bit code page (where that does not decode,
//   Latin-1, so every byte survives a rewrite).
// - Section and key names compare without regard to letter case and
//   surrounding blanks; the first section of a name is the one read.
// - Values are trimmed; one pair of matching surrounding quotes is removed.
// - A missing file, section or key gives the default.
//
// A file is parsed once and kept until its modification time or size
// changes, so a look-up per library item does not read the file again.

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
    // section of that name.  The rest of the file keeps its bytes, encoding
    // and line ends.  True when something was removed and written back.
    bool EraseSection(const QString &section);
    bool DeleteKey(const QString &section, const QString &key);

private:
    QString m_fileName;
};

/*
 * Checks how a build time is read from a PE image, using images built in memory. TImage lays out a
 * DOS header, NT headers, one section header and a resource directory in a zero-filled 0x600-byte
 * buffer. Each field is a flag or value that a case may change. stampOf feeds the bytes through a
 * read-only QBuffer to PEBuildTimeStamp, and the table test compares FormatBuildTime's text with
 * the expected date for each variant. Cut-short or empty input must give a stamp of 0.
 */
#include "platform/uPEImage.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A minimal 64-bit PE image: DOS header, NT headers, one section holding the
// resource directory.
struct TImage {
    quint32 linkerStamp = 0x5726A0AE; // 2016-05-02 00:34:54 UTC
    quint16 optionalMagic = 0x020B;
    quint16 optionalSize = 240;
    quint32 resourceStamp = 0x48A29165; // DOS date 0x48A2, time 0x9165
    bool resourceInSection = true;
    bool dosHeader = true;
    quint32 signature = 0x00004550;

    QByteArray Build() const
    {
        QByteArray data(0x600, '\0');
        // Without the DOS header the signature goes at offset 0, which is where the cases expect
        // the reader to look when no MZ header is present.
        const int nt = dosHeader ? 0x80 : 0;
        if (dosHeader) {
            put16(data, 0, 0x5A4D);
            put32(data, 60, nt);
        }
        put32(data, nt, signature);
        put16(data, nt + 4, 0x8664);
        put16(data, nt + 6, 1);  // one section
        put32(data, nt + 8, linkerStamp);
        put16(data, nt + 20, optionalSize);
        put16(data, nt + 24, optionalMagic);
        // resource data directory (entry 2): RVA 0x2000, size 0x100
        put32(data, nt + 24 + 112 + 16, 0x2000);
        put32(data, nt + 24 + 112 + 20, 0x100);
        // Section headers follow the optional header at its declared size, so a smaller
        // optionalSize moves the section table as well.
        const int section = nt + 24 + optionalSize;
        // At 0x9000 the section no longer covers RVA 0x2000, so the resource directory falls in no
        // section.
        put32(data, section + 12, resourceInSection ? 0x2000 : 0x9000); // VirtualAddress
        put32(data, section + 16, 0x200);                                 // SizeOfRawData
        put32(data, section + 20, 0x400);                                 // PointerToRawData
        // RVA 0x2000 is the section's start, so it maps to file offset 0x400. The resource
        // directory's time stamp is its second 32-bit field.
        put32(data, 0x400 + 4, resourceStamp);
        return data;
    }

    static void put16(QByteArray &data, int at, quint16 value) { qToLittleEndian(value, data.data() + at); }
    static void put32(QByteArray &data, int at, quint32 value) { qToLittleEndian(value, data.data() + at); }
};

qint64 stampOf(const QByteArray &bytes)
{
    // QBuffer takes a non-const QByteArray, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return Platform::PEBuildTimeStamp(buffer);
}

struct PECase {
    const char *name;
    TImage image;
    const char *expected;
};

TEST(PEBuildDate, Table)
{
    // With the linker stamp set to 0x2A425E19, the second case expects the resource directory's
    // DOS time: date 0x48A2 gives year 36 + 1980 = 2016, month 5, day 2, and time 0x9165 gives 18
    // h 11 min 5 × 2 = 10 s. A header that is not PE32+, one shorter than 240 bytes, or one with
    // no section holding the resources keeps the linker's value.
    TImage fixedStamp;
    fixedStamp.linkerStamp = 0x2A425E19;
    TImage fixedNoPE32Plus = fixedStamp;
    fixedNoPE32Plus.optionalMagic = 0x010B;
    TImage fixedSmallOptional = fixedStamp;
    fixedSmallOptional.optionalSize = 224;
    TImage fixedNoSection = fixedStamp;
    fixedNoSection.resourceInSection = false;
    TImage noDos;
    noDos.dosHeader = false;
    TImage notPE;
    notPE.signature = 0x00004551;

    const std::vector<PECase> cases = {
        {"the linker's time stamp", TImage{}, "2016-05-02 00:34:54 GMT"},
        {"fixed stamp: the resource directory's DOS time", fixedStamp, "2016-05-02 18:11:10 GMT"},
        {"fixed stamp, not PE32+: the fixed value", fixedNoPE32Plus, "1992-06-19 22:22:17 GMT"},
        {"fixed stamp, short optional header", fixedSmallOptional, "1992-06-19 22:22:17 GMT"},
        {"fixed stamp, no section holds the resources", fixedNoSection, "1992-06-19 22:22:17 GMT"},
        {"no MZ header: NT headers at offset 0", noDos, "2016-05-02 00:34:54 GMT"},
        {"wrong signature", notPE, ""},
    };
    for (const PECase &c : cases)
        EXPECT_EQ(Platform::FormatBuildTime(stampOf(c.image.Build())), QString::fromLatin1(c.expected)) << c.name;

    EXPECT_EQ(stampOf(QByteArray("MZ")), 0);
    EXPECT_EQ(stampOf(QByteArray()), 0);
    // Cuts the image inside the optional header. The linker stamp at 0x88 is still present, yet
    // the result must be 0.
    EXPECT_EQ(stampOf(TImage{}.Build().left(0x80 + 100)), 0); // NT headers cut short
}

TEST(PEBuildDate, MissingFileGivesEmptyText)
{
    // A file that cannot be opened gives empty text rather than a date.
    EXPECT_EQ(Platform::BuildDateText(QStringLiteral("/no/such/file.exe")), QString());
}

} // namespace

#pragma once
// When was a Windows program linked?  Read from the headers of its PE image.

#include <QString>

class QIODevice;

namespace Platform {

// The linker's time stamp of a 64-bit PE image, in seconds since 1970-01-01
// UTC; 0 when the data is not such an image.  Some linkers write the fixed
// value 0x2A425E19 instead of the real time; the resource directory's MS-DOS
// time stamp is taken then (when there is none, the fixed value stands).
qint64 PEBuildTimeStamp(QIODevice &image);

// "yyyy-mm-dd hh:nn:ss GMT" for a non-zero time stamp, otherwise empty.
QString FormatBuildTime(qint64 secondsSince1970);

// The build date shown in the log's first line: the PE time stamp of `file`;
// for the running program when it is not a PE image (Linux), the build time
// compiled into it.  Empty when the file cannot be read.
QString BuildDateText(const QString &file);

} // namespace Platform

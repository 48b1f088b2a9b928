// MyFilms catalogs: the input is the catalog file.  Every movie listed has
// an id, and no field beyond the reader's bound is kept.
#include "uFuzz.h"

#include "config/uSettings.h"
#include "library/uDB.h"
#include "library/uItemList.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QuorFuzz::PrivatePath(QStringLiteral("MyFilms.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            QuorFuzz::Finding(QStringLiteral("cannot write ") + path);
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Movies = true;
    MoviesDB = path;
    TItemList list;
    LoadCatalogItems(gdbMovies, list);
    for (int i = 0; i < list.Count(); ++i) {
        const TDBData item = list.Item(i);
        if (item.ID.isEmpty())
            QuorFuzz::Finding(QStringLiteral("a movie without an id was listed"));
        for (const QString &field : {item.ID, item.Name, item.Year, item.FName})
            if (field.size() > 32768)
                QuorFuzz::Finding(QStringLiteral("a field of %1 characters was kept").arg(field.size()));
    }
    return 0;
}

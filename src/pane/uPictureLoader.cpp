#include "pane/uPictureLoader.h"

#include "common/uPicturePaths.h"
#include "platform/uPlatform.h"

#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <mutex>

namespace {

// Decoded pictures kept for going back and forth through a list: about 48
// pictures the width of a wide pane.
constexpr int cCacheKiB = 96 * 1024;

// Reads the picture scaled down to fit `box`; `fullSize` gets its own size
// (from the header, before the read: afterwards the reader has used up the file).
QImage readScaled(QImageReader &reader, const QSize &box, QSize &fullSize)
{
    fullSize = reader.size(); // invalid when the decoder cannot tell
    if (fullSize.isValid() && (fullSize.width() > box.width() || fullSize.height() > box.height()))
        reader.setScaledSize(fullSize.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

// The picture's file for a decoder, which fails its next read once the
// picture is no longer wanted: a large picture of an item the focus has left
// does not keep a worker busy to its end.
class TCancellableFile : public QFile
{
public:
    TCancellableFile(const QString &path, const std::function<bool()> &cancelled)
        : QFile(path)
        , m_cancelled(cancelled)
    {
    }
    bool WasCancelled() const { return m_wasCancelled; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_cancelled && m_cancelled()) {
            m_wasCancelled = true;
            return -1;
        }
        return QFile::readData(data, maxSize);
    }

private:
    std::function<bool()> m_cancelled;
    bool m_wasCancelled = false;
};

// Set while this thread decodes: the decoders' complaints about a damaged or
// half-written file (libjpeg's "Corrupt JPEG data", ...) are the pane's to
// judge, and it shows such a file as unreadable; they never reach the terminal.
thread_local bool tDecoding = false;
QtMessageHandler previousHandler = nullptr;

void quietWhileDecoding(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (tDecoding && type != QtFatalMsg)
        return;
    previousHandler(type, context, message);
}

struct TDecoding {
    TDecoding()
    {
        static std::once_flag installed;
        std::call_once(installed, [] { previousHandler = qInstallMessageHandler(quietWhileDecoding); });
        tDecoding = true;
    }
    ~TDecoding() { tDecoding = false; }
    TDecoding(const TDecoding &) = delete;
    TDecoding &operator=(const TDecoding &) = delete;
};

} // namespace

TDecodedPicture DecodePicture(const QString &path, const QSize &box, const std::function<bool()> &cancelled)
{
    TDecodedPicture picture;
    const QFileInfo info(path);
    if (!info.isFile()) {
        picture.state = TPictureState::Missing;
        return picture;
    }
    picture.state = TPictureState::Unreadable;
    if (info.size() <= 9) // what the picture check calls too small to be a picture
        return picture;
    // The content decides the decoder, not the name: banners are often JPEG
    // bytes under a ".png" name, and a PNG decoder given them complains on
    // the terminal.
    QSize fullSize;
    QImage image;
    {
        const TDecoding decoding;
        TCancellableFile file(path, cancelled);
        if (!file.open(QIODevice::ReadOnly))
            return picture;
        QImageReader reader(&file);
        reader.setDecideFormatFromContent(true);
        image = readScaled(reader, box, fullSize);
        if (file.WasCancelled()) {
            picture.state = TPictureState::Loading;
            return picture;
        }
    }
    if (image.isNull())
        return picture;
    // Painted often, decoded once: the painter's own formats.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    picture.state = TPictureState::Shown;
    picture.image = image;
    picture.fullSize = fullSize.isValid() ? fullSize : image.size();
    return picture;
}

// The decoded pictures by path and box, valid for one modification time and
// size of the file.  Shared by the worker threads.
class TPictureCache
{
public:
    TPictureCache()
        : m_entries(cCacheKiB)
    {
    }

    bool Find(const QString &key, const QDateTime &modified, qint64 size, TDecodedPicture &picture)
    {
        const QMutexLocker lock(&m_mutex);
        const TEntry *entry = m_entries.object(key);
        if (!entry || entry->modified != modified || entry->size != size)
            return false;
        picture = entry->picture;
        return true;
    }

    void Insert(const QString &key, const QDateTime &modified, qint64 size, const TDecodedPicture &picture)
    {
        const QMutexLocker lock(&m_mutex);
        const int cost = int(std::max<qsizetype>(1, picture.image.sizeInBytes() / 1024));
        m_entries.insert(key, new TEntry{modified, size, picture}, cost);
    }

    void Clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

private:
    struct TEntry {
        QDateTime modified;
        qint64 size;
        TDecodedPicture picture;
    };
    QMutex m_mutex;
    QCache<QString, TEntry> m_entries;
};

namespace {

// Lowers a pool thread's priority once, at its first task: on two cores two
// decoding threads at the window's priority left it a third of a core, and
// holding an arrow key stalled for 100 ms and more.
void GiveWayToTheWindow()
{
    thread_local const bool lowered = Platform::LowerCurrentThreadPriority();
    Q_UNUSED(lowered);
}

} // namespace

TPictureLoader::TPictureLoader(QObject *parent)
    : QObject(parent)
    , m_batch(std::make_shared<std::atomic<quint64>>(0))
    , m_decodes(std::make_shared<std::atomic<int>>(0))
    , m_cache(std::make_shared<TPictureCache>())
{
    qRegisterMetaType<TDecodedPicture>();
    // Two pictures at a time, so the last item's four are there soon, and
    // below the window's thread, which must never wait for a core (see
    // GiveWayToTheWindow: the pool's priority alone does nothing on Linux).
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
    m_pool.setThreadPriority(QThread::LowPriority);
}

TPictureLoader::~TPictureLoader()
{
    m_batch->fetch_add(1);
    m_pool.clear();
    m_pool.waitForDone();
}

void TPictureLoader::ClearCache()
{
    m_cache->Clear();
}

quint64 TPictureLoader::StartBatch()
{
    m_pool.clear(); // what has not started belongs to an item the user has passed
    return m_batch->fetch_add(1) + 1;
}

void TPictureLoader::Load(int slot, const QString &path, const QSize &box)
{
    const quint64 batch = m_batch->load();
    // The pool's threads end before the loader does (see the destructor),
    // so `this` outlives every task; a result posted to a loader that is gone
    // meanwhile is dropped by Qt with the loader's pending events.
    m_pool.start([this, slot, path, box, batch, current = m_batch, decodes = m_decodes, cache = m_cache] {
        GiveWayToTheWindow();
        if (current->load() != batch)
            return;
        TDecodedPicture picture;
        const QFileInfo info(path);
        if (!info.isFile()) {
            picture.state = TPictureState::Missing;
        } else {
            const QString key = path + QLatin1Char('\n') + QString::number(box.width()) + QLatin1Char('x')
                                + QString::number(box.height());
            const QDateTime modified = info.lastModified();
            if (!cache->Find(key, modified, info.size(), picture)) {
                if (current->load() != batch)
                    return;
                decodes->fetch_add(1);
                picture = DecodePicture(path, box, [&] { return current->load() != batch; });
                if (picture.state == TPictureState::Loading)
                    return; // left unfinished for a newer batch
                if (picture.state != TPictureState::Missing)
                    cache->Insert(key, modified, info.size(), picture);
            }
        }
        deliver(batch, [this, slot, picture] { Q_EMIT Loaded(slot, picture); });
    });
}

void TPictureLoader::FindBackgrounds(int slot, const QString &prefix, const QString &key)
{
    const quint64 batch = m_batch->load();
    m_pool.start([this, slot, prefix, key, batch, current = m_batch] {
        GiveWayToTheWindow();
        if (current->load() != batch)
            return;
        const QStringList paths = BackgroundPicturePaths(prefix, key);
        deliver(batch, [this, slot, paths] { Q_EMIT BackgroundsFound(slot, paths); });
    });
}

void TPictureLoader::deliver(quint64 batch, const std::function<void()> &emitResult)
{
    QMetaObject::invokeMethod(
        this,
        [this, batch, emitResult] {
            if (m_batch->load() == batch)
                emitResult();
        },
        Qt::QueuedConnection);
}

#pragma once
// Decodes pictures for the picture pane on worker threads, never on the
// window's thread.
//
// Contract:
// - Requests belong to a batch; StartBatch() begins a new one, and from then
//   on no result of an earlier batch reaches the caller: requests not yet
//   started are dropped, and those being decoded are thrown away when done.
//   So moving the focus quickly never shows an earlier item's pictures and
//   never queues up decoding work for items the user has passed.
// - A picture is read scaled to fit a box (QImageReader::setScaledSize),
//   never enlarged; the decoded pictures are kept in a cache keyed by path,
//   box and the file's modification time and size, so a file a job has
//   rewritten is read again and an unchanged one is not.
// - Results arrive as signals on the loader's own thread.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

enum class TPictureState {
    Loading,    // asked for, not read yet
    Shown,      // decoded
    Missing,    // no such file
    Unreadable, // a file that fails the picture check (too small, or no decoder reads it)
};

struct TDecodedPicture {
    TPictureState state = TPictureState::Loading;
    QImage image;  // scaled; null unless Shown
    QSize fullSize; // the picture's own size, when Shown
};

// Reads `path` scaled to fit `box` (device pixels), with the decoder the
// picture check uses (by the file's extension; a .png holding another format
// by its content).  Thread-safe; blocks on the disk.  When `cancelled` turns
// true the read stops at the decoder's next read of the file and the result
// is Loading: nothing was decided.
TDecodedPicture DecodePicture(const QString &path, const QSize &box, const std::function<bool()> &cancelled = {});

class TPictureCache;

class TPictureLoader : public QObject
{
    Q_OBJECT
public:
    explicit TPictureLoader(QObject *parent = nullptr);
    // Drops what is queued and waits for the pictures being decoded.
    ~TPictureLoader() override;

    // Begins a new batch (see the contract); returns its number.
    quint64 StartBatch();
    quint64 Batch() const { return m_batch->load(); }

    // Reads one picture of the current batch; Loaded(slot, ...) follows.
    void Load(int slot, const QString &path, const QSize &box);
    // Looks for an artist's backgrounds (BackgroundPicturePaths) in the
    // current batch; BackgroundsFound(slot, ...) follows.
    void FindBackgrounds(int slot, const QString &prefix, const QString &key);

    // Forgets every decoded picture (a cold start, for benchmarks).
    void ClearCache();

    // Pictures decoded so far (those the cache answered not counted), for
    // tests and benchmarks.
    int DecodeCount() const { return m_decodes->load(); }

Q_SIGNALS:
    void Loaded(int slot, const TDecodedPicture &picture);
    void BackgroundsFound(int slot, const QStringList &paths);

private:
    // From a worker: runs `emitResult` on the loader's thread, unless a newer
    // batch has started by then.
    void deliver(quint64 batch, const std::function<void()> &emitResult);

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<quint64>> m_batch;
    std::shared_ptr<std::atomic<int>> m_decodes;
    std::shared_ptr<TPictureCache> m_cache;
};

Q_DECLARE_METATYPE(TDecodedPicture)

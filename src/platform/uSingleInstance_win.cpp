#include "platform/uSingleInstance.h"

#include <windows.h>

namespace Platform {

namespace {

HANDLE heldMutex = nullptr; // closed by the system when the process ends
const wchar_t kWindowClass[] = L"TfrmMain";

TSingleInstance *receiver = nullptr;

LRESULT CALLBACK messageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA && receiver) {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        const int characters = int(qMin<DWORD>(data->cbData / 2, TSingleInstance::kMaxMessageLength));
        const QString text = QString::fromWCharArray(static_cast<const wchar_t *>(data->lpData), characters);
        QMetaObject::invokeMethod(receiver, "MessageReceived", Qt::QueuedConnection, Q_ARG(QString, text));
        return TRUE;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

struct TSingleInstance::TPrivate {
    HWND window = nullptr;
    QString error;
};

TSingleInstance::TRole TSingleInstance::Acquire(const QString &executablePath)
{
    const std::wstring name = SingleInstanceName(executablePath).toStdWString();
    heldMutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (heldMutex == nullptr || ::GetLastError() == ERROR_ALREADY_EXISTS)
        return TRole::Second;
    return TRole::First;
}

bool TSingleInstance::SendToFirst(const QString &executablePath, const QString &text)
{
    // By title as well: copies from other folders have windows of the same class.
    const std::wstring title = SingleInstanceName(executablePath).toStdWString();
    // The first copy may hold the mutex but have no window yet: keep looking
    // a little, as long as on Linux.
    HWND window = nullptr;
    for (int attempt = 0; attempt < 30; ++attempt) {
        window = ::FindWindowW(kWindowClass, title.c_str());
        if (window != nullptr)
            break;
        ::Sleep(100);
    }
    if (window == nullptr)
        return false;
    const std::wstring wide = text.left(kMaxMessageLength).toStdWString();
    COPYDATASTRUCT data = {};
    data.dwData = 0;
    data.cbData = DWORD(sizeof(wchar_t) * wide.size());
    data.lpData = const_cast<wchar_t *>(wide.c_str());
    // Returns when the first copy's window took it; TRUE from its handler.
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000,
                                 &result)
           && result == TRUE;
}

TSingleInstance::TSingleInstance(QObject *parent)
    : QObject(parent), d(std::make_unique<TPrivate>())
{
}

TSingleInstance::~TSingleInstance()
{
    if (d->window)
        ::DestroyWindow(d->window);
    if (receiver == this)
        receiver = nullptr;
}

bool TSingleInstance::Listen(const QString &executablePath)
{
    // A hidden window of the class and title the second copy looks for.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = messageWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassW(&windowClass);
    const std::wstring title = SingleInstanceName(executablePath).toStdWString();
    d->window = ::CreateWindowExW(0, kWindowClass, title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    receiver = this;
    if (d->window == nullptr)
        d->error = QStringLiteral("no message window (system error %1)").arg(::GetLastError());
    return d->window != nullptr;
}

QString TSingleInstance::ErrorString() const
{
    return d->error;
}

} // namespace Platform

#include "link/serial_port.h"

#include "link/port_name.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

// windows.h first: the others build on its types.
#include <windows.h>

#include <setupapi.h>
#include <timeapi.h>

namespace lc::link {

namespace {

// The device class of serial and parallel ports (GUID_DEVCLASS_PORTS).
constexpr GUID PORTS_CLASS = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
constexpr DWORD READ_CHUNK = 4096;
constexpr DWORD WRITE_WAIT_MS = 1000; // a frame leaves this fast at any baud

// The system's text for an error code, in the system's language.
QString system_reason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = length ? QString::fromWCharArray(text, int(length)).trimmed()
                            : QStringLiteral("Windows error %1").arg(error);
    LocalFree(text);
    return reason;
}

QString last_reason()
{
    return system_reason(GetLastError());
}

// The names of the ports in the system's serial-port map: every port a driver has registered.
QStringList mapped_ports()
{
    QStringList names;
    HKEY map = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &map) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t value_name[256];
        DWORD value_name_size = 256;
        wchar_t data[256];
        DWORD data_size = sizeof data;
        DWORD type = 0;
        const LONG result = RegEnumValueW(map, index, value_name, &value_name_size, nullptr, &type,
                                          reinterpret_cast<BYTE *>(data), &data_size);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString name =
            QString::fromWCharArray(data, int(data_size / sizeof(wchar_t))).section(QChar(0), 0, 0);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    RegCloseKey(map);
    return names;
}

// What the devices of the ports class call themselves, by port name: "USB Serial Device" for the
// device named "USB Serial Device (COM3)".
QHash<QString, QString> friendly_names()
{
    QHash<QString, QString> names;
    const HDEVINFO devices = SetupDiGetClassDevsW(&PORTS_CLASS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return names;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t port[256];
        DWORD port_size = sizeof port;
        DWORD type = 0;
        const bool has_port = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                               reinterpret_cast<BYTE *>(port), &port_size) == ERROR_SUCCESS &&
                              type == REG_SZ;
        RegCloseKey(key);
        wchar_t friendly[512];
        if (!has_port ||
            !SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                               reinterpret_cast<BYTE *>(friendly), sizeof friendly, nullptr))
            continue;
        const QString name = QString::fromWCharArray(port).section(QChar(0), 0, 0);
        QString description = QString::fromWCharArray(friendly).section(QChar(0), 0, 0);
        const QString suffix = QStringLiteral(" (%1)").arg(name);
        if (description.endsWith(suffix))
            description.chop(suffix.size());
        names.insert(name, description);
    }
    SetupDiDestroyDeviceInfoList(devices);
    return names;
}

} // namespace

struct SerialPort::System
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE read_done = nullptr;
    HANDLE write_done = nullptr;
    HANDLE woken = nullptr;
    OVERLAPPED reading{};
    bool read_pending = false;
    DWORD chunk = READ_CHUNK;
    char buffer[READ_CHUNK];
    bool fine_timer = false;

    ~System()
    {
        if (read_pending) {
            CancelIoEx(handle, &reading);
            DWORD ignored = 0;
            GetOverlappedResult(handle, &reading, &ignored, TRUE);
        }
        for (const HANDLE open_handle : {read_done, write_done, woken}) {
            if (open_handle)
                CloseHandle(open_handle);
        }
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        if (fine_timer)
            timeEndPeriod(1);
    }
};

SerialPort::SerialPort(std::unique_ptr<System> system) : _system(std::move(system)) {}

SerialPort::~SerialPort() = default;

QList<PortEntry> SerialPort::available()
{
    QStringList names = mapped_ports();
    QCollator numbers;
    numbers.setNumericMode(true);
    numbers.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), numbers);
    const QHash<QString, QString> friendly = friendly_names();
    QList<PortEntry> ports;
    for (const QString &name : std::as_const(names))
        ports.append({name, friendly.value(name)});
    return ports;
}

std::unique_ptr<SerialPort> SerialPort::open(const QString &name, int baud, QString &error)
{
    auto system = std::make_unique<System>();
    // No sharing: a second program that opens the port is refused by the system.
    system->handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(windows_device_path(name).utf16()),
                    GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (system->handle == INVALID_HANDLE_VALUE) {
        error = last_reason();
        return nullptr;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(system->handle, &dcb)) {
        error = last_reason();
        return nullptr;
    }
    dcb.BaudRate = DWORD(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(system->handle, &dcb)) {
        error = last_reason();
        return nullptr;
    }
    // A read waits for its first byte as long as it takes, then ends once the line has been quiet
    // for QUIET_MS or it holds what the line carries in GATHER_MS: the driver gathers for the
    // reader. (Wine never finishes a read that returns "as soon as a byte is there".)
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = DWORD(QUIET_MS);
    if (!SetCommTimeouts(system->handle, &timeouts)) {
        error = last_reason();
        return nullptr;
    }
    // Ten bits a byte on the wire.
    system->chunk = DWORD(std::clamp<qint64>(qint64(baud) * GATHER_MS / 10000, 16, READ_CHUNK));
    system->read_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    system->write_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    system->woken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!system->read_done || !system->write_done || !system->woken) {
        error = last_reason();
        return nullptr;
    }
    // The reader waits for the line to fall quiet in steps of milliseconds; the system's default
    // timer would stretch each step to a sixty-fourth of a second.
    system->fine_timer = timeBeginPeriod(1) == TIMERR_NOERROR;
    return std::unique_ptr<SerialPort>(new SerialPort(std::move(system)));
}

SerialPort::Read SerialPort::read(int timeout_ms)
{
    System &sys = *_system;
    if (!sys.read_pending) {
        sys.reading = OVERLAPPED{};
        sys.reading.hEvent = sys.read_done;
        ResetEvent(sys.read_done);
        DWORD got = 0;
        if (ReadFile(sys.handle, sys.buffer, sys.chunk, &got, &sys.reading))
            return {QByteArray(sys.buffer, int(got)), std::nullopt};
        if (GetLastError() != ERROR_IO_PENDING)
            return {{}, last_reason()};
        sys.read_pending = true;
    }
    const HANDLE waits[] = {sys.read_done, sys.woken};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, timeout_ms < 0 ? INFINITE : DWORD(timeout_ms));
    if (woke != WAIT_OBJECT_0) // woken, or nothing within the time: the read stays pending
        return {};
    sys.read_pending = false;
    DWORD got = 0;
    if (!GetOverlappedResult(sys.handle, &sys.reading, &got, FALSE))
        return {{}, last_reason()};
    return {QByteArray(sys.buffer, int(got)), std::nullopt};
}

void SerialPort::wake()
{
    SetEvent(_system->woken);
}

void SerialPort::pause(int ms)
{
    if (WaitForSingleObject(_system->woken, DWORD(ms)) == WAIT_OBJECT_0)
        SetEvent(_system->woken); // the read that follows ends at once as well
}

std::optional<QString> SerialPort::write(const QByteArray &bytes)
{
    System &sys = *_system;
    OVERLAPPED writing{};
    writing.hEvent = sys.write_done;
    ResetEvent(sys.write_done);
    DWORD wrote = 0;
    if (!WriteFile(sys.handle, bytes.constData(), DWORD(bytes.size()), &wrote, &writing)) {
        if (GetLastError() != ERROR_IO_PENDING)
            return last_reason();
        if (WaitForSingleObject(sys.write_done, WRITE_WAIT_MS) != WAIT_OBJECT_0) {
            CancelIoEx(sys.handle, &writing);
            GetOverlappedResult(sys.handle, &writing, &wrote, TRUE);
            return system_reason(ERROR_TIMEOUT);
        }
        if (!GetOverlappedResult(sys.handle, &writing, &wrote, FALSE))
            return last_reason();
    }
    if (wrote != DWORD(bytes.size()))
        return system_reason(ERROR_WRITE_FAULT);
    return std::nullopt;
}

void SerialPort::wait_written(int timeout_ms)
{
    const ULONGLONG until = GetTickCount64() + ULONGLONG(std::max(timeout_ms, 0));
    COMSTAT status{};
    DWORD errors = 0;
    while (ClearCommError(_system->handle, &errors, &status) && status.cbOutQue > 0 &&
           GetTickCount64() < until)
        Sleep(1);
}

} // namespace lc::link

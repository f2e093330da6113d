#include "link/serial_comm.h"

// The executable resolves this symbol after loading the module, so it never links QtSerialPort.
extern "C" Q_DECL_EXPORT lc::link::SerialLink *lc_create_serial_link()
{
    return new lc::link::SerialComm;
}

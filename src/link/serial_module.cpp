#include "link/serial_comm.h"

// The executable resolves this symbol after loading the module, so it can tell the operator itself
// when the module is missing or broken.
extern "C" Q_DECL_EXPORT lc::link::SerialLink *lc_create_serial_link()
{
    return new lc::link::SerialComm;
}

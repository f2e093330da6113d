#pragma once

#include <QLoggingCategory>

// Debug lines of the notice client. Off unless a host enables "kivo_bridge.debug".
Q_DECLARE_LOGGING_CATEGORY(lcBridge)

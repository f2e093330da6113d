/*
 * Defines the log category; its QtInfoMsg threshold drops debug lines by default.
 */
#include "notices/bridge_log.h"

Q_LOGGING_CATEGORY(lcBridge, "kivo_bridge", QtInfoMsg)

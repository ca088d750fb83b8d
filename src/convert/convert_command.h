#pragma once

// The sentences for an IoError live with the other messages; this name stays for its users.
#include "lang/io_messages.h"

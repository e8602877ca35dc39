// Plugs the device control into the run host: the host side that device control calls.
#pragma once

#include <memory>

class ZvDeviceService;
class ZvHost;

// Makes the device control for this host, answering the host's device calls.
std::shared_ptr<ZvDeviceService> MakeDeviceControl(ZvHost& host);

// Plugs the device control into the run host: the host side that device control calls, and the
// device seam that the action engine calls.
#pragma once

#include <memory>

class ZvDeviceSeam;
class ZvHost;

// Makes the device control for this host, as the seam the host's action engine uses.
std::shared_ptr<ZvDeviceSeam> MakeDeviceBridge(ZvHost& host);

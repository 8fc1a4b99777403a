#pragma once
// Makes every component of the first-person kit known to content, the driver and delayed calls.
namespace kit {
void registerKitTypes();
}

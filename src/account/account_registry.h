#pragma once
namespace zv {
class Registry;
}
namespace zv::account {
// Registers the login, sign-up, password and settings screens.
void registerAccount(Registry& r);
}  // namespace zv::account

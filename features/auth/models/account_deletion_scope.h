#pragma once

// What an account deletion removed: the person's own account, or the whole tenant (the last
// user of a firm takes the firm with it).
enum class AccountDeletionScope { personal, tenant };

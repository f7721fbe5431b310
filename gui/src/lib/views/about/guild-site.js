// The guild site's address. The same server hosts the update manifest, so
// this is the origin of the manifest address the host is built with (the
// release default in the root CMakeLists.txt; a unit test keeps the two
// equal). The About view opens it and its bot help page.

export const GUILD_SITE_URL = 'https://updates.quorvane.gg';

/** The guild bot's help page on the guild site. */
export const GUILD_BOT_HELP_URL = `${GUILD_SITE_URL}/raidbot/`;

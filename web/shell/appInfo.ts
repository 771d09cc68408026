// Public build settings, put into the bundle by the build (see vite.config.ts).
declare const __NIMBREL_PUBLIC_SETTINGS__: {
  productName: string;
  version: string;
  updateFeedUrl: string;
  aboutWebsiteUrl: string;
  aboutSupportUrl: string;
};

export const productName = __NIMBREL_PUBLIC_SETTINGS__.productName;
/** The program's version as the back end's version checks expect it, e.g. "0.1.1". */
export const appVersion = __NIMBREL_PUBLIC_SETTINGS__.version;
/** The program's version as shown to the user, e.g. "v0.1.1". */
export const versionLabel = `v${__NIMBREL_PUBLIC_SETTINGS__.version}`;
/** The feed's address when the page runs outside the shell; inside, the shell names it. */
export const updateFeedUrl = __NIMBREL_PUBLIC_SETTINGS__.updateFeedUrl;
export const homepageUrl = __NIMBREL_PUBLIC_SETTINGS__.aboutWebsiteUrl;
export const supportUrl = __NIMBREL_PUBLIC_SETTINGS__.aboutSupportUrl;

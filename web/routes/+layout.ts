// The page runs only inside the desktop shell's web view: no server rendering, one entry page.
export const ssr = false;
export const prerender = false;

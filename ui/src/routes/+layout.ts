// The page is drawn entirely in the web view: nothing is rendered ahead, and
// the one route is written out as a static shell at build time.
export const ssr = false;
export const prerender = true;

import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
export default {
  preprocess: vitePreprocess(),
  kit: {
    // The page is served from the executable's asset table; every file must
    // exist at build time, so the whole site is one static shell.
    adapter: adapter({ pages: 'build', assets: 'build', fallback: undefined, strict: true }),
    // Absolute asset paths and an empty base: the page is always served from
    // the root of the application origin.
    paths: { relative: false },
    // The application's icons: the sidebar draws the emblem from the same
    // picture the packages' icon files are made from.
    alias: { $icons: '../app/icons' }
  }
};

import { sveltekit } from '@sveltejs/kit/vite';
import { svelteTesting } from '@testing-library/svelte/vite';
import { defineConfig } from 'vitest/config';

// The name prefix of the agent vendor's hosted MCP servers; the back end reads
// the same build setting, so both halves always agree.
const hostedPrefix = process.env.MORVANE_HOSTED_PREFIX ?? 'claude.ai ';

export default defineConfig({
  plugins: [sveltekit(), svelteTesting()],
  define: {
    __MORVANE_HOSTED_PREFIX__: JSON.stringify(hostedPrefix)
  },
  build: {
    // The two engines the page runs in: Chromium (the Windows web view) and
    // WebKitGTK from 2.40, whose CSS matches Safari 16.4. The stylesheet keeps
    // every form either of them needs, such as both spellings of
    // backdrop-filter (Chromium reads only the standard one).
    cssTarget: ['chrome111', 'safari16.4']
  },
  test: {
    environment: 'jsdom',
    // A suite's first test also pays for importing its components, which on
    // a busy machine takes seconds.
    testTimeout: 20000,
    include: ['src/**/*.test.ts', 'scripts/**/*.test.ts']
  }
});

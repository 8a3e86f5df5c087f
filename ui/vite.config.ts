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
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.ts', 'scripts/**/*.test.ts']
  }
});

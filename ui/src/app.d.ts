// See https://svelte.dev/docs/kit/types#app.d.ts
declare global {
  /** Build setting: the name prefix of the agent vendor's hosted MCP servers. */
  const __MORVANE_HOSTED_PREFIX__: string;

  interface Window {
    /** The window shell's bridge, injected before the page's scripts run. */
    __MORVANE__?: {
      invoke(cmd: string, args: object): Promise<unknown>;
      onMessage(cb: (msg: unknown) => void): void;
    };
    /** The system's double-click time (ms) and distance (px), where the window shell can read them. */
    __MORVANE_DOUBLE_CLICK__?: { ms?: unknown; px?: unknown };
  }
}

export {};

// The records the back end answers with, in their JSON forms. Absent optional
// values arrive as null.

/** One scanned skill ("scan_skills"). */
export interface SkillInfo {
  name: string;
  scope: 'personal' | 'project' | 'plugin' | string;
  plugin: string | null;
  description: string;
  allowed_tools: string | null;
  size_bytes: number;
  size_human: string;
  file_count: number;
  modified: string;
  modified_ts: number;
  desc_quality: 'good' | 'warn' | 'bad' | string;
  path: string;
}

/** One MCP server as `claude mcp list` reports it ("list_mcp"). */
export interface McpServerInfo {
  name: string;
  endpoint: string;
  transport: 'stdio' | 'http' | string;
  status: 'connected' | 'needs-auth' | 'pending' | 'error' | 'unknown' | string;
  managed: boolean;
  scope: string;
  tools: number | null;
}

/** One finding of the health check ("health_check"). */
export interface HealthIssue {
  severity: 'crit' | 'warn' | 'info' | string;
  title: string;
  detail: string;
  fix: string;
}

/** A skill chosen in a loadout. */
export interface SkillRef {
  name: string;
  scope: string;
  plugin: string | null;
  path: string;
}

/** An MCP server chosen in a loadout. */
export interface McpRef {
  name: string;
  scope: string;
  sourcePath: string;
}

/** A saved launch profile ("list_profiles", "save_profile"). */
export interface Loadout {
  id: string;
  name: string;
  note: string;
  agent: 'claude' | 'codex' | string;
  workdir: string;
  skills: SkillRef[];
  mcps: McpRef[];
  model: string | null;
  effort: string | null;
  prompt: string | null;
  skipPerms: boolean;
  builtin: boolean;
}

/** The three views of the page's content column plus the health view. */
export type ViewKey = 'skills' | 'mcp' | 'starter' | 'health';

/** A point in CSS pixels, measured from the window's centre. */
export interface Point {
  x: number;
  y: number;
}

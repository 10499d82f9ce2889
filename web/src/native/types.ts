// Values that cross the bridge, keyed as the native side writes them.

export interface UploadItem {
  kind: string;
  name: string | null;
  mime: string | null;
  size: number;
  server_id: string | null;
  local_path: string;
}

export interface PingResult {
  ok: boolean;
  latency_ms: number;
  status: number;
}

export interface ScreenshotResult {
  local_path: string;
  name?: string;
  mime?: string;
  size?: number;
}

export type UnsubscribeFn = () => void;

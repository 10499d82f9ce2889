// Sign-in and identity: the sign-in answer and the workspace bootstrap, handed to views as they come.

export interface WorkspaceBootstrap {
  user?: { name?: string; email?: string };
  [key: string]: unknown;
}

export interface LoginData {
  token?: string;
  csrfToken?: string;
  [key: string]: unknown;
}

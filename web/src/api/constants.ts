// Fixed names shared by the request core, the upload and the company profile.
export const authTokenKey = 'varnu_auth_token';
export const csrfTokenKey = 'varnu_csrf_token';
export const authChangedEvent = 'varnu-auth-changed';
export const companyProfileTitle = 'Varnu company profile';
export const companyProfileTag = 'varnu-company-profile';
export const localFallbackBase = 'http://127.0.0.1:8080';
export const localHosts: readonly string[] = ['localhost', '127.0.0.1', '10.0.2.2'];

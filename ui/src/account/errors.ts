/** The service answered with a status outside 200–299. */
export class ApiError extends Error {
  readonly status: number;
  readonly code: string | undefined;
  readonly body: unknown;

  constructor(status: number, message: string, code?: string, body: unknown = null) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
    this.body = body;
  }
}

/** The request could not be sent, or no answer arrived. */
export class NetworkError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'NetworkError';
  }
}

/** A browser sign-in wait that ended without its URL: "timeout", "aborted", or an error code from Google. */
export class DeepLinkWaitError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'DeepLinkWaitError';
  }
}

/** The message of the error the service's body carries: `message`, else `error`, else "HTTP <status>". */
export function apiErrorFrom(status: number, body: unknown): ApiError {
  const record = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  const message = typeof record.message === 'string' && record.message ? record.message : undefined;
  const code = typeof record.error === 'string' && record.error ? record.error : undefined;
  return new ApiError(status, message ?? code ?? `HTTP ${status}`, code, body);
}
